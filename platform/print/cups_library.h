/*
 * Declares the libcups entry points that the print code reaches through Cups().
 * DANFE_CUPS_FUNCTIONS is an X-macro: each X(name) entry is expanded by whatever macro the caller
 * passes in, and DANFE_LIBRARY_DECLARE uses it to build the CupsFunctions table. cups/cups.h is
 * included so that every listed name and its prototype are declared wherever the list expands. A
 * libcups function newly called from the print code needs its own entry here. Removing an entry
 * takes it out of CupsFunctions and out of the package dependencies computed from this list.
 */
#pragma once

#include <cups/cups.h>

#include "platform/library/shared_library.h"

// libcups, opened when a run first talks to a print server
// (platform/library/shared_library.h). The list names every function the
// print code calls; the package's dependencies are computed from it
// (packaging/dlopen_probe.cpp).
#define DANFE_CUPS_FUNCTIONS(X) \
  X(cupsAddOption)              \
  X(cupsCancelDestJob)          \
  X(cupsCheckDestSupported)     \
  X(cupsCopyDest)               \
  X(cupsCopyDestInfo)           \
  X(cupsCreateDestJob)          \
  X(cupsDoRequest)              \
  X(cupsEncryption)             \
  X(cupsEnumDests)              \
  X(cupsFindDestDefault)        \
  X(cupsFindDestSupported)      \
  X(cupsFinishDestDocument)     \
  X(cupsFreeDestInfo)           \
  X(cupsFreeDests)              \
  X(cupsFreeOptions)            \
  X(cupsGetDefault2)            \
  X(cupsGetDest)                \
  X(cupsGetDestMediaByIndex)    \
  X(cupsGetDestMediaCount)      \
  X(cupsGetDestMediaDefault)    \
  X(cupsGetDests2)              \
  X(cupsGetNamedDest)           \
  X(cupsGetOption)              \
  X(cupsGetResponse)            \
  X(cupsLastError)              \
  X(cupsLastErrorString)        \
  X(cupsLocalizeDestValue)      \
  X(cupsSendRequest)            \
  X(cupsServer)                 \
  X(cupsSetPasswordCB2)         \
  X(cupsStartDestDocument)      \
  X(cupsUser)                   \
  X(cupsWriteRequestData)       \
  X(httpClose)                  \
  X(httpConnect2)               \
  X(httpFlush)                  \
  X(httpGetFd)                  \
  X(httpSetTimeout)             \
  X(httpWait)                   \
  X(ippAddString)               \
  X(ippAddStrings)              \
  X(ippDelete)                  \
  X(ippFindAttribute)           \
  X(ippFindNextAttribute)       \
  X(ippFirstAttribute)          \
  X(ippGetBoolean)              \
  X(ippGetCount)                \
  X(ippGetGroupTag)             \
  X(ippGetInteger)              \
  X(ippGetName)                 \
  X(ippGetString)               \
  X(ippGetValueTag)             \
  X(ippLength)                  \
  X(ippNewRequest)              \
  X(ippNextAttribute)           \
  X(ippPort)                    \
  X(pwgMediaForLegacy)          \
  X(pwgMediaForPPD)             \
  X(pwgMediaForPWG)             \
  X(pwgMediaForSize)

namespace platform {

// The name carries the library's major version, so only a libcups built for that major version,
// whose interface the included cups/cups.h describes, is opened.
inline constexpr const char kCupsLibrary[] = "libcups.so.2";

// Cups(): libcups's functions, the library opened on the first call.
DANFE_LIBRARY_DECLARE(Cups, CupsFunctions, DANFE_CUPS_FUNCTIONS)

}  // namespace platform
