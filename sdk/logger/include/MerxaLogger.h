/* The Merxa SDK's log: one text file per process, "MERXA-LOG.log" in the
 * user's Documents folder, emptied by the first InitializeLogger of the run.
 *
 * Each line reads
 *   ID PID:TID [YYYY-MM-DD HH:MM:SS] TAG TEXT
 * where ID is the run's log id (32 hexadecimal digits). A CR or LF inside a
 * tag or text is written as the two characters \r or \n, so an entry is
 * always one line. Texts are data: they are never used as a format.
 *
 * The file is readable by its owner alone (mode 600). A password in an
 * address, as in scheme://user:password@host, is written as ***. No line
 * goes to a file that is not the user's own: where other users may write
 * the folder, every line checks what it is written to, and a link there is
 * followed only when it is the user's own (in a sticky folder also the
 * folder owner's). What is refused turns logging off, and one line on
 * stderr says why.
 *
 * Thread: any thread may call every function. A call formats in memory and
 * queues the line; the file is written on the logger's own serial queue, in
 * queueing order. A true result means the line was queued, or dropped
 * because the queue was full: queued lines hold at most 16 MiB, a line
 * logged beyond that is dropped at once (a caller never waits for the
 * disk), and a line in the log says how many were dropped, as soon as the
 * writer has caught up. When the process exits normally (return from main,
 * exit) the lines logged before are written for at most two seconds; what
 * is left then is dropped, and a last line says how many. Once that exit
 * has begun no line is taken: the functions return false, also for a
 * logger first created then. The exit waits two seconds at most, whatever
 * the file system does; a file system that answers no open() in that time
 * gets no last line. After that nothing more is written, so every line is
 * whole. _exit and signals skip that wait, as they skip stdio's buffers:
 * lines still queued then are lost. A forked child logs on, with its own
 * process id and writer, whatever its parent's other threads were doing at
 * the fork; the lines its parent had queued are written by the parent
 * alone.
 * On a full disk lines are lost, and no call is told; a line the disk cut
 * short keeps what got in, on a line of its own: the next line written once
 * there is room starts a new line.
 * Logging turns off for good once the log file cannot be opened (removed,
 * made unreadable, never created). Null strings are taken as empty texts. */
#ifndef MERXA_LOGGER_H
#define MERXA_LOGGER_H

#include "merxalogger_export.h"

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define MERXA_LOGGER_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define MERXA_LOGGER_PRINTF(fmt, args)
#endif

/* Creates the logger once per process; later calls change nothing. The
 * argument is not used (pass NULL). */
MERXALOGGER_EXPORT void InitializeLogger(const char* unused);

/* Logs a printf-formatted message tagged "[file:line function]". file is the
 * caller's source file name without folders. False, with nothing written,
 * before InitializeLogger or once logging is off. */
MERXALOGGER_EXPORT bool LogExtension(const char* file, int line, const char* function,
                                     const char* format, ...) MERXA_LOGGER_PRINTF(4, 5);

/* Logs text under the caller's tag, both as they stand. */
MERXALOGGER_EXPORT bool Log(const char* tag, const char* text);

/* Whether a logger exists and logging is on (not once the exit has begun). */
MERXALOGGER_EXPORT bool CanDoLog(void);

#ifdef __cplusplus
}
#endif

#endif /* MERXA_LOGGER_H */
