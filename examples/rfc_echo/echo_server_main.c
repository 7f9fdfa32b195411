/*
 * rfc_echo_server: the example job's RFC server. Its arguments are the RFC layer's accept
 * arguments, for example
 *
 *   rfc_echo_server -p0 -f/tmp/echo.port -t600
 *
 * listens on a free loopback port, writes the port to /tmp/echo.port, and ends when no client
 * has connected for 600 seconds.
 */
#include "echo_server.h"

int main(int argc, char **argv) {
    (void)argc;
    echoInstall();
    return echoServe(argv);
}
