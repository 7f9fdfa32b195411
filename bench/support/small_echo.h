// The small call of the RFC benchmarks: ECHO_SMALL takes a CHAR of 10 and an INT and sends
// them back.
#pragma once

#include "rfc32.h"

namespace benchsupport {

inline int echoSmall(RfcHandle h) {
    char text[10];
    int number = 0;
    RfcParameterEntry values[] = {{const_cast<char *>("CHAR"), 4, RFCTYPE_CHAR, 10, text},
                                  {const_cast<char *>("INT"), 3, RFCTYPE_INT, 4, &number},
                                  {}};
    return RfcGetData(h, values, nullptr) == 0 ? RfcSendData(h, values, nullptr) : 1;
}

}  // namespace benchsupport
