#pragma once

// What the installation core asks of the system, one header for each
// service: path text, files, the lock file, starting a process, the
// clock, the random source and the file encoding. Each has a Win32
// implementation (win32/) and a POSIX one (posix/); tests and the
// benchmark put their own in place of the system's.
#include "platform/clock.h"
#include "platform/file_encoding.h"
#include "platform/file_system.h"
#include "platform/lock_files.h"
#include "platform/path_text.h"
#include "platform/process_launcher.h"
#include "platform/random_source.h"
