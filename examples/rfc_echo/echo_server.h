/*
 * A small RFC server written with the RFC layer's C interface: the function modules of the
 * example job (and of the bridge's tests), served on one thread per connection.
 *
 * ECHO declares its interface; the others are served without one.
 *
 *   ECHO       imports CHAR (10), DATE, TIME, NUM (6), BCD (8 bytes), BYTE (16), FLOAT, INT,
 *              INT2, INT1 and the table ROWS (rows of 40 bytes); exports the same values, the
 *              same rows, and ROW_COUNT (INT), the number of rows received
 *   RAISE      raises the ABAP exception named by EXCEPTION (CHAR 32), NOT_FOUND when blank
 *   BOOK       adds AMOUNT (INT) to the total; meant to be called transactionally
 *   GET_TOTAL  exports TOTAL, BOOKINGS, COMMITS and CONFIRMS (INT each)
 *   HOLD       waits until RELEASE is called on another connection; HELD exports HOLDING (INT),
 *              1 while a HOLD waits
 *   ABORT      aborts the connection ("the server aborted the call")
 *   EXIT       ends the server process in the middle of the call
 */
#ifndef RFC_ECHO_SERVER_H
#define RFC_ECHO_SERVER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the function modules above and the transaction control. */
void echoInstall(void);

/* Accepts connections with the accept arguments `argv` (argv[0] is the program name; see the
   RFC layer's header) until RfcAccept fails, serving each connection on a thread of its own.
   Returns the process exit code: 0 when the accept wait ended, 1 on an error. */
int echoServe(char **argv);

#ifdef __cplusplus
}
#endif

#endif
