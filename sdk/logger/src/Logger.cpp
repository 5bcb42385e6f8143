#include "Logger.h"
#include "OwnFile.h"

#include <cocoa/dispatch.h>
#include <cocoa/localtime.h>

#include <QStandardPaths>
#include <QString>

#include <md5.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merxa {

// One queued line: its bytes, newline included, follow the header in the
// same allocation. cost is what it takes of the queue's bound: the whole
// allocation and the allocator's own header.
struct PendingLine {
    PendingLine* next = nullptr;
    std::size_t size = 0;
    std::size_t cost = 0;

    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }

    static PendingLine* Make(std::size_t room)
    {
        auto* line = new (::operator new(sizeof(PendingLine) + room)) PendingLine;
        line->cost = sizeof(PendingLine) + room + 2 * sizeof(void*);
        return line;
    }
    static void Free(PendingLine* line) { ::operator delete(line); }
};

// "ID PID:TID [TIME] " of the calling thread: the ids are taken once per
// thread (and again in a forked child), the time text once per second.
struct LinePrefix {
    unsigned generation = 0;   // forkGeneration + 1 when built; 0 before
    std::time_t second = -1;
    std::size_t timeAt = 0;
    std::size_t size = 0;
    char text[160] = {};
};

namespace {

const char kMerxaLogFile[] = "MERXA-LOG.log";

// How long the process's exit waits for the writer to write what was logged
// before it; what is still queued then is dropped, and counted in one last
// line. The rest of the exit's bound lets a writer between two lines, or in
// an open() that answers, stop; one held longer is left behind.
constexpr std::chrono::milliseconds kExitDrainBound{1800};
constexpr std::chrono::milliseconds kExitBound{2000};

// At most this much memory is held by queued lines. A line logged while the
// queue holds more is dropped (a caller never waits for the disk), and the
// writer counts the dropped lines in one line of its own before its next batch.
// Each thread may add one line beyond the bound, of any length.
constexpr std::size_t kQueueBound = std::size_t(16) << 20;

// The writer gives back what it has written to the bound in steps this size,
// so callers and the writer do not meet on the counter at every line.
constexpr std::size_t kReleaseStep = std::size_t(64) << 10;

std::atomic<Logger*> logger{nullptr};
std::mutex mutex;

// Created when the library is loaded and never destroyed, so a line logged
// from another library's exit handler still finds its queue.
cocoa::SerialQueue* const logQueue = new cocoa::SerialQueue(QStringLiteral("MXSLOG_QUEUE_SERIAL"));

// Callers push onto the list and add to the count, in this order, so both
// share one cache line.
struct alignas(64) PendingQueue {
    // Lines not yet taken by the writer, newest first.
    std::atomic<PendingLine*> lines{nullptr};
    // The cost of every line queued and not yet written.
    std::atomic<std::size_t> bytes{0};
};
PendingQueue pending;

// Lines dropped because the queue was full, not yet reported in the log.
std::atomic<std::size_t> droppedWhenFull{0};

// True while a writer run is queued or running: callers wake the queue only
// when it is false.
std::atomic<bool> writerScheduled{false};

// A writer run holds writeGate and checks `closing` before each line; the
// exit sets `closing` and then takes the gate, for what is left of its
// bound, so once it has it no line is being written and none will be (a
// write the process ended in the middle of would leave a cut line). A writer
// held longer (an open() that a stalled file system does not answer) is
// kept from writing by writeState instead: it writes a line only after
// moving it from idle to writing, and the exit moves it from idle to closed.
std::timed_mutex writeGate;
std::atomic<bool> closing{false};
enum WriteState : int { WriteIdle, WriteWriting, WriteClosed };
std::atomic<int> writeState{WriteIdle};

// Set when the process's normal exit begins, whether or not a logger exists
// then: from that point no line is taken (Log returns false), so none is cut
// off or lost uncounted by the process's end, also for a logger first
// started from an exit handler.
std::atomic<bool> exitBegun{false};

// Whether others may write the log's folder: each line then checks what it
// goes to (see AppendLine). Set once by Initialize.
bool sharedFolder = false;
// The writer's taken lines, oldest first, the one being written at the head;
// under writeGate.
PendingLine* unwritten = nullptr;

// The last line written was cut short (a full disk took part of it): the
// file may end without its newline. Read and written on logQueue only; a
// forked child inherits it, harmlessly, since the file itself is asked (as
// it is before the first line of every batch, for other writers' lines).
bool lineLeftOpen = false;

// The exit queues this line behind everything logged before it; the writer
// stops when it comes to it, and says so under exitMutex.
PendingLine exitMark;
// Put in place of the list when the exit counts what it drops: a caller
// whose line comes later, its call begun before the exit, finds it there
// and is refused, so every line taken is written or counted.
PendingLine closedList;
std::mutex exitMutex;
std::condition_variable exitMarkReached;
bool exitMarkWasReached = false;
// The exit's own lines are written on the writer's queue; set under
// exitMutex once they are.
bool exitNotesWritten = false;

// In a forked child: the lines its parent had queued, left as they were, on
// a list that nothing frees, where a leak checker sees them, however many
// generations of forks went before.
struct ParkedLines {
    ParkedLines* earlier;
    PendingLine* queued;
    PendingLine* unwritten;
};
ParkedLines* parkedLines = nullptr;

// Process id, and a count of forks that tells threads to take their ids again.
std::atomic<unsigned long> processId{0};
std::atomic<unsigned> forkGeneration{0};

// A forked child has only the thread that forked. Its logger is the
// parent's (same file, same log id) with a process id and a writer of its
// own. The lines the parent had queued are the parent's to write: the child
// leaves them where they are (freeing them would cost the child time in
// fork() for every line); the parent's writer and whatever it held stayed
// there, so the child's locks are made anew. (The queue resets itself.) The
// creation mutex is held across the fork, so the child never finds a logger
// half made. The local time is cocoa's, which a child takes without the C
// library's time zone lock (another thread of the parent may have held it).
[[maybe_unused]] const int forkHandlers = pthread_atfork(
    [] { mutex.lock(); },
    [] { mutex.unlock(); },
    [] {
        processId.store(static_cast<unsigned long>(::getpid()), std::memory_order_relaxed);
        forkGeneration.fetch_add(1, std::memory_order_relaxed);
        PendingLine* queued = pending.lines.exchange(nullptr, std::memory_order_relaxed);
        if (queued == &closedList)
            queued = nullptr; // forked while the parent exits: nothing is taken here either
        if (queued || unwritten) {
            if (auto* parked = new (std::nothrow) ParkedLines {parkedLines, queued, unwritten})
                parkedLines = parked;
        }
        pending.bytes.store(0, std::memory_order_relaxed);
        droppedWhenFull.store(0, std::memory_order_relaxed);
        unwritten = nullptr;
        writerScheduled.store(false, std::memory_order_relaxed);
        closing.store(false, std::memory_order_relaxed);
        writeState.store(WriteIdle, std::memory_order_relaxed);
        new (&writeGate) std::timed_mutex; // the parent's writer may have held it
        new (&exitMutex) std::mutex;
        new (&exitMarkReached) std::condition_variable;
        exitMarkWasReached = false;
        exitNotesWritten = false;
        mutex.unlock();
    });

// The process's normal exit (return from main, exit()) writes what is queued,
// for at most the bound. _exit and kills skip it, as they skip stdio's buffers.
struct DrainAtExit {
    ~DrainAtExit()
    {
        exitBegun.store(true, std::memory_order_seq_cst);
        if (Logger* created = Logger::GetLogger())
            created->CloseAtExit();
    }
} drainAtExit;

enum class Admission { Queue, DroppedWhenFull, Refused };

// Whether a caller's line goes to the queue: not once the exit has begun or
// the log has closed (refused: the caller gets false), nor while the queue
// is full (dropped and counted: the caller gets true). Asked before the line
// is made, so a dropped line costs its caller two loads.
Admission admitLine()
{
    if (exitBegun.load(std::memory_order_relaxed) || closing.load(std::memory_order_relaxed))
        return Admission::Refused;
    if (pending.bytes.load(std::memory_order_relaxed) < kQueueBound)
        return Admission::Queue;
    droppedWhenFull.fetch_add(1, std::memory_order_relaxed);
    return Admission::DroppedWhenFull;
}

std::size_t countLines(const PendingLine* line)
{
    std::size_t count = 0;
    for (; line; line = line->next)
        count += line != &exitMark;
    return count;
}

// One entry, one line: CR and LF become the two characters \r and \n.
std::size_t escapedLength(const char* text, std::size_t length)
{
    std::size_t extra = 0;
    for (std::size_t i = 0; i < length; ++i)
        extra += text[i] == '\n' || text[i] == '\r';
    return length + extra;
}

// Copies text escaped to out and returns the end. out may lie inside the
// text as long as it starts at least one escaped length before the text's end.
char* copyEscaped(char* out, const char* text, std::size_t length)
{
    const char* end = text + length;
    while (text < end) {
        const char* stop = text;
        while (stop < end && *stop != '\n' && *stop != '\r')
            ++stop;
        std::memmove(out, text, static_cast<std::size_t>(stop - text));
        out += stop - text;
        if (stop == end)
            break;
        const char special = *stop;
        *out++ = '\\';
        *out++ = special == '\n' ? 'n' : 'r';
        text = stop + 1;
    }
    return out;
}

// How much of size bytes got in; less when the file system took no more (a
// full disk: a short write, then ENOSPC).
std::size_t writeAll(int fd, const char* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Whether the file open at fd ends inside a line. Unknown counts as inside:
// an empty line costs less than two lines read as one.
bool endsInsideALine(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return true;
    char last = '\n';
    return st.st_size > 0 && (::pread(fd, &last, 1, st.st_size - 1) != 1 || last != '\n');
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

bool isSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The next password of an address ("scheme://user:password@host...") in
// text from offset `from`: its first and end offsets. The address's
// authority ends at "/", "?", "#" or a blank; its last "@" ends the user
// information, whose first ":" starts the password. An empty password is
// none.
bool findPassword(const char* text, std::size_t length, std::size_t from, std::size_t& first, std::size_t& end)
{
    while (from < length) {
        const void* found = ::memmem(text + from, length - from, "://", 3);
        if (!found)
            return false;
        const std::size_t scheme = static_cast<std::size_t>(static_cast<const char*>(found) - text);
        const std::size_t authority = scheme + 3;
        std::size_t stop = authority;
        while (stop < length && text[stop] != '/' && text[stop] != '?' && text[stop] != '#'
               && !std::isspace(static_cast<unsigned char>(text[stop])))
            ++stop;
        from = stop;
        if (scheme == 0 || !isSchemeCharacter(text[scheme - 1]))
            continue;
        std::size_t at = stop;
        while (at > authority && text[at - 1] != '@')
            --at;
        if (at == authority)
            continue;
        --at;
        const void* colon = std::memchr(text + authority, ':', at - authority);
        if (!colon)
            continue;
        first = static_cast<std::size_t>(static_cast<const char*>(colon) - text) + 1;
        if (first == at)
            continue;
        end = at;
        return true;
    }
    return false;
}

// The log keeps its lines from other eyes, but not from whoever the owner
// shows a log to: a password in an address is written as "***". False, with
// masked untouched, when text holds none.
bool maskPasswords(const char* text, std::size_t length, std::string& masked)
{
    std::size_t first = 0;
    std::size_t end = 0;
    if (!findPassword(text, length, 0, first, end))
        return false;
    std::string out;
    std::size_t copied = 0;
    do {
        out.append(text + copied, first - copied);
        out.append("***");
        copied = end;
    } while (findPassword(text, length, end, first, end));
    out.append(text + copied, length - copied);
    masked = std::move(out);
    return true;
}

} // namespace

Logger* Logger::GetLogger()
{
    return logger.load(std::memory_order_acquire);
}

void Logger::InitSingleton(const char* unused)
{
    if (GetLogger())
        return;
    std::lock_guard lock(mutex);
    if (logger.load(std::memory_order_relaxed))
        return;
    auto* created = new Logger;
    created->Initialize(unused);
    logger.store(created, std::memory_order_release);
}

void Logger::Initialize(const char* /*unused*/)
{
    processId.store(GetProcessId(), std::memory_order_relaxed);
    cocoa::prepareLocalTime(std::time(nullptr));
    GenerateLogUniqueId();

    // Documents: the XDG user folder when one is set, else ~/Documents.
    std::string folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    if (!folder.empty()) {
        if (folder.back() != '/')
            folder += '/';
        const std::string path = folder + kMerxaLogFile;
        if (path.size() < sizeof m_logPath)
            std::memcpy(m_logPath, path.c_str(), path.size() + 1);
    }

    sharedFolder = m_logPath[0] && FolderSharedWithOthers(m_logPath);
    if (m_logPath[0]) {
        // Only a file or a link is ours to replace; a folder or device there is left alone
        // and the check below then turns logging off.
        struct stat st {};
        if (::lstat(m_logPath, &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlink(m_logPath);
        // The log may hold addresses and what pages report: its owner's
        // alone, whatever the umask (which may also have taken the owner's
        // own write bit). A file of an earlier run, of any mode, is gone.
        const int fd = ::open(m_logPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
    UpdateFileStatus();
}

bool Logger::UpdateFileStatus()
{
    bool readable = false;
    if (m_logPath[0]) {
        // O_NONBLOCK: a pipe put at the path never stalls the check.
        const int fd = OpenOwnFile(m_logPath, O_RDONLY | O_NONBLOCK);
        if (fd >= 0) {
            struct stat st {};
            readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            if (!readable)
                ReportRefusal(m_logPath, S_ISDIR(st.st_mode) ? "a folder" : "not a plain file");
            ::close(fd);
        } else if (struct stat link {}; errno == ENOENT && ::lstat(m_logPath, &link) == 0 && S_ISLNK(link.st_mode)) {
            ReportRefusal(m_logPath, "a link to nothing");
        }
    }
    if (!readable)
        m_enabled.store(false, std::memory_order_release);
    return m_enabled.load(std::memory_order_acquire);
}

bool Logger::CanDoLog() const
{
    return m_enabled.load(std::memory_order_acquire) && !exitBegun.load(std::memory_order_relaxed);
}

const LinePrefix& Logger::CurrentPrefix() const
{
    thread_local LinePrefix prefix;
    const unsigned generation = forkGeneration.load(std::memory_order_relaxed) + 1;
    if (prefix.generation != generation) {
        const int length = std::snprintf(prefix.text, sizeof prefix.text, "%s %lu:%llu [", m_logId,
                                         processId.load(std::memory_order_relaxed), GetThreadId());
        prefix.timeAt = static_cast<std::size_t>(length);
        prefix.second = -1;
        prefix.generation = generation;
    }
    const std::time_t now = std::time(nullptr);
    if (now != prefix.second) {
        char* time = prefix.text + prefix.timeAt;
        const std::size_t length = FormatTime(now, time, sizeof prefix.text - prefix.timeAt - 2);
        std::memcpy(time + length, "] ", 2);
        prefix.size = prefix.timeAt + length + 2;
        prefix.second = now;
    }
    return prefix;
}

// The message goes through a buffer on the stack; one longer than that is
// formatted into the tail of the line's own allocation and escaped forward
// into place, so a line costs one allocation whatever its length (one more
// when a password is masked).
bool Logger::LogExtension(const char* file, int line, const char* function, const char* format, va_list args)
{
    if (const Admission admission = admitLine(); admission != Admission::Queue)
        return admission == Admission::DroppedWhenFull;
    char shortText[1024];
    std::size_t length = 0;
    if (format) {
        va_list measure;
        va_copy(measure, args);
        const int formatted = std::vsnprintf(shortText, sizeof shortText, format, measure);
        va_end(measure);
        length = formatted > 0 ? static_cast<std::size_t>(formatted) : 0;
    }
    const bool fitted = length < sizeof shortText;
    const char* message = shortText;
    std::string masked;
    if (fitted && maskPasswords(shortText, length, masked)) {
        message = masked.data();
        length = masked.size();
    }
    file = orEmpty(file);
    function = orEmpty(function);
    const std::size_t fileLength = std::strlen(file);
    const std::size_t functionLength = std::strlen(function);
    char number[16];
    const char* numberEnd = std::to_chars(number, number + sizeof number, line).ptr;
    const std::size_t numberLength = static_cast<std::size_t>(numberEnd - number);

    const LinePrefix& prefix = CurrentPrefix();
    // prefix "[" file ":" line " " function "] "
    const std::size_t head = prefix.size + 1 + escapedLength(file, fileLength) + 1 + numberLength + 1
        + escapedLength(function, functionLength) + 2;
    const std::size_t room = head + (fitted ? escapedLength(message, length) : 2 * length + 1) + 1;
    PendingLine* pendingLine = PendingLine::Make(room);
    char* out = pendingLine->bytes();
    std::memcpy(out, prefix.text, prefix.size);
    out += prefix.size;
    *out++ = '[';
    out = copyEscaped(out, file, fileLength);
    *out++ = ':';
    std::memcpy(out, number, numberLength);
    out += numberLength;
    *out++ = ' ';
    out = copyEscaped(out, function, functionLength);
    *out++ = ']';
    *out++ = ' ';
    if (fitted) {
        out = copyEscaped(out, message, length);
    } else {
        char* tail = pendingLine->bytes() + room - (length + 1);
        std::vsnprintf(tail, length + 1, format, args);
        if (maskPasswords(tail, length, masked)) {
            // Rare: the line is made again around the masked text.
            const std::size_t headSize = static_cast<std::size_t>(out - pendingLine->bytes());
            PendingLine* remade = PendingLine::Make(headSize + escapedLength(masked.data(), masked.size()) + 1);
            std::memcpy(remade->bytes(), pendingLine->bytes(), headSize);
            PendingLine::Free(pendingLine);
            pendingLine = remade;
            out = copyEscaped(pendingLine->bytes() + headSize, masked.data(), masked.size());
        } else {
            out = copyEscaped(out, tail, length);
        }
    }
    *out++ = '\n';
    pendingLine->size = static_cast<std::size_t>(out - pendingLine->bytes());
    return WriteLogToFile(pendingLine);
}

bool Logger::Log(const char* tag, const char* text)
{
    if (const Admission admission = admitLine(); admission != Admission::Queue)
        return admission == Admission::DroppedWhenFull;
    return WriteLogToFile(MakeLine(tag, text));
}

PendingLine* Logger::MakeLine(const char* tag, const char* text) const
{
    tag = orEmpty(tag);
    text = orEmpty(text);
    const std::size_t tagLength = std::strlen(tag);
    std::size_t textLength = std::strlen(text);
    std::string masked;
    if (maskPasswords(text, textLength, masked)) {
        text = masked.data();
        textLength = masked.size();
    }
    const LinePrefix& prefix = CurrentPrefix();
    PendingLine* line = PendingLine::Make(prefix.size + escapedLength(tag, tagLength) + 1
                                          + escapedLength(text, textLength) + 1);
    char* out = line->bytes();
    std::memcpy(out, prefix.text, prefix.size);
    out = copyEscaped(out + prefix.size, tag, tagLength);
    *out++ = ' ';
    out = copyEscaped(out, text, textLength);
    *out++ = '\n';
    line->size = static_cast<std::size_t>(out - line->bytes());
    return line;
}

bool Logger::WriteLogToFile(PendingLine* line)
{
    if (line != &exitMark)
        pending.bytes.fetch_add(line->cost, std::memory_order_relaxed);
    PendingLine* head = pending.lines.load(std::memory_order_relaxed);
    do {
        if (head == &closedList) {
            // The exit has counted what it drops: this line is not taken.
            if (line != &exitMark) {
                pending.bytes.fetch_sub(line->cost, std::memory_order_relaxed);
                PendingLine::Free(line);
            }
            return false;
        }
        line->next = head;
    } while (!pending.lines.compare_exchange_weak(head, line, std::memory_order_seq_cst, std::memory_order_relaxed));
    // Pairs with the writer's clearing of writerScheduled and its look at
    // pending: either it sees this line or this caller sees it idle.
    if (!writerScheduled.load(std::memory_order_seq_cst) && !writerScheduled.exchange(true))
        logQueue->async([this] { WritePending(); });
    return true;
}

// One writer run on the queue: takes every pending line, oldest first, until
// none is left, then goes idle. It stops between two lines once the log
// closes or when it comes to the exit's mark, and stays scheduled, so
// nothing wakes it again.
void Logger::WritePending()
{
    std::lock_guard gate(writeGate);
    bool firstOfBatch = false;
    std::size_t written = 0; // the cost of lines written, not yet given back
    const auto giveBack = [&] {
        pending.bytes.fetch_sub(written, std::memory_order_relaxed);
        written = 0;
    };
    for (;;) {
        if (closing.load(std::memory_order_acquire))
            break;
        if (!unwritten) {
            giveBack();
            ReportDroppedWhenFull();
            PendingLine* batch = pending.lines.exchange(nullptr, std::memory_order_acquire);
            if (!batch) {
                // Caught up: the lines dropped while the last were written
                // are counted now, not before some later batch.
                ReportDroppedWhenFull();
                writerScheduled.store(false, std::memory_order_seq_cst);
                if (!pending.lines.load(std::memory_order_seq_cst) || writerScheduled.exchange(true))
                    return;
                continue;
            }
            PendingLine* oldest = nullptr;
            while (batch) {
                PendingLine* next = batch->next;
                batch->next = oldest;
                oldest = batch;
                batch = next;
            }
            unwritten = oldest;
            firstOfBatch = true;
        }
        PendingLine* line = unwritten;
        if (line == &exitMark) {
            std::lock_guard lock(exitMutex);
            exitMarkWasReached = true;
            exitMarkReached.notify_all();
            break;
        }
        if (!AppendLine(*line, firstOfBatch))
            break; // the exit closed the log while the line's open() ran
        firstOfBatch = false;
        unwritten = line->next;
        written += line->cost;
        PendingLine::Free(line);
        if (written >= kReleaseStep)
            giveBack();
    }
    giveBack();
}

void Logger::ReportDroppedWhenFull()
{
    if (droppedWhenFull.load(std::memory_order_relaxed) == 0)
        return;
    const std::size_t dropped = droppedWhenFull.exchange(0, std::memory_order_relaxed);
    char text[64];
    std::snprintf(text, sizeof text, "%zu lines dropped: the queue was full", dropped);
    AppendNote(__LINE__, "WriteLogToFile", text);
}

void Logger::AppendNote(int sourceLine, const char* function, const char* text)
{
    char tag[64];
    std::snprintf(tag, sizeof tag, "[%s:%d %s]", __FILE_NAME__, sourceLine, function);
    PendingLine* note = MakeLine(tag, text);
    AppendLine(*note, true);
    PendingLine::Free(note);
}

void Logger::CloseAtExit()
{
    // What was logged before this point is written while the bound lasts;
    // from here on callers' lines are refused (exitBegun). What is left when
    // the bound ends is dropped: counted, and left to the process's end
    // rather than freed one by one.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + kExitDrainBound;
    WriteLogToFile(&exitMark);
    {
        std::unique_lock lock(exitMutex);
        exitMarkReached.wait_until(lock, deadline, [] { return exitMarkWasReached; });
    }
    closing.store(true, std::memory_order_release);
    // A line being written ends first, while the bound lasts; a writer still
    // opening the file writes nothing more.
    for (int idle = WriteIdle; !writeState.compare_exchange_weak(idle, WriteClosed); idle = WriteIdle) {
        if (std::chrono::steady_clock::now() >= start + kExitBound)
            return; // a write() the file system does not answer
        std::this_thread::yield();
    }
    std::unique_lock gate(writeGate, start + kExitBound);
    // Without the gate the writer is held in an open() that the file system
    // does not answer: a line of the exit's own would wait there too.
    if (!gate.owns_lock())
        return;
    // No line is being written now, nor will be: what is left is dropped.
    const std::size_t dropped = countLines(unwritten)
        + countLines(pending.lines.exchange(&closedList, std::memory_order_acq_rel));
    gate.unlock(); // the writer stops at `closing`; nothing schedules it again
    // The lines on what was dropped are written on the writer's queue, while
    // the bound lasts: an open() the file system stops answering just then
    // holds that thread, not the exit.
    writeState.store(WriteIdle, std::memory_order_release);
    logQueue->async([this, dropped] {
        ReportDroppedWhenFull();
        if (dropped > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%zu queued lines dropped at exit", dropped);
            AppendNote(__LINE__, "DrainAtExit", text);
        }
        std::lock_guard lock(exitMutex);
        exitNotesWritten = true;
        exitMarkReached.notify_all();
    });
    {
        std::unique_lock lock(exitMutex);
        exitMarkReached.wait_until(lock, start + kExitBound, [] { return exitNotesWritten; });
    }
    // Those lines are written, or their open() still runs and then writes
    // nothing; one in the middle of its write() is left to it.
    for (int idle = WriteIdle; !writeState.compare_exchange_weak(idle, WriteClosed); idle = WriteIdle) {
        if (std::chrono::steady_clock::now() >= start + kExitBound)
            return;
        std::this_thread::yield();
    }
}

// One open per line serves as the status check too: a file that can be
// opened for reading and appending is there and readable. When that open
// fails, the plain read check decides whether logging ends (file gone,
// unreadable, a folder) or only this line is lost (file not writable).
bool Logger::AppendLine(const PendingLine& line, bool firstOfBatch)
{
    if (!m_enabled.load(std::memory_order_acquire))
        return true;
    // No O_CREAT: a log file removed since the last line stays removed.
    // O_NONBLOCK: something other than a file put at the path never stalls the writer.
    // In a folder only the user may write, whose the file is is checked with
    // the first line of a batch, as its mode is below: nobody else can put a
    // file in the place of the user's own there, and a check per line would
    // cost the writer a third of its pace. Where others may write the folder
    // (sticky or not), they can put their own file, or a pipe, in its place
    // between any two lines, once the user's is removed or renamed away:
    // there every line checks what it is written to.
    const bool check = firstOfBatch || sharedFolder;
    const int fd = OpenOwnFile(m_logPath, O_RDWR | O_APPEND | O_NONBLOCK, check);
    if (fd < 0) {
        UpdateFileStatus();
        return true;
    }
    if (sharedFolder) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            UpdateFileStatus();
            return true;
        }
    }
    // A file put in the log's place meanwhile (by another process's logger of
    // an older make, a copy, an editor) is made its owner's alone before the
    // first line of a batch goes in, when it is ours to change. (Once a line
    // would cost the writer a third of its pace; a batch is what came in
    // while the one before was written.)
    if (firstOfBatch) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
            ::fchmod(fd, st.st_mode & 0700);
    }
    int idle = WriteIdle;
    if (!writeState.compare_exchange_strong(idle, WriteWriting)) {
        ::close(fd); // the exit has closed the log meanwhile
        return false;
    }
    // Write errors are not reported. A line the disk cut short is ended with
    // a newline before the next goes in, once the file has room again, so
    // the two never read as one; lines that find no room for that newline
    // are lost, as they would be anyway. Ended rather than cut back to the
    // size before its write: whoever else appends to the file (a forked
    // child's logger) may have put whole lines after it meanwhile, which a
    // cut back would take. The file's last byte decides, since such a
    // writer, or a file put in the log's place, may have ended it already.
    // Such a writer may also have left a line of its own cut short (a child
    // whose line the disk cut, and which then ended): the first line of a
    // batch looks too. Any other line costs no more than its write.
    if (lineLeftOpen || firstOfBatch) {
        if (endsInsideALine(fd) && writeAll(fd, "\n", 1) != 1) {
            writeState.store(WriteIdle, std::memory_order_release);
            ::close(fd);
            return true;
        }
        lineLeftOpen = false;
    }
    const std::size_t written = writeAll(fd, line.bytes(), line.size);
    lineLeftOpen = written > 0 && written < line.size;
    writeState.store(WriteIdle, std::memory_order_release);
    ::close(fd);
    return true;
}

void Logger::GenerateLogUniqueId()
{
    const std::string seed = std::to_string(GetProcessId()) + GetTime();
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &context);
    const std::string hex = Bits2Hex(digest, MD5_DIGEST_LENGTH);
    std::memcpy(m_logId, hex.c_str(), hex.size() + 1);
}

std::string Logger::Bits2Hex(const unsigned char* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0F];
    }
    return hex;
}

std::string Logger::GetTime()
{
    char text[64];
    return std::string(text, FormatTime(std::time(nullptr), text, sizeof text));
}

// "%F %T" of the local time, digit by digit: strftime and localtime_r are
// not for a forked child (see cocoa/localtime.h).
std::size_t Logger::FormatTime(std::time_t when, char* out, std::size_t room)
{
    const cocoa::LocalTime local = cocoa::localTimeOf(when);
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.year, local.month,
                                     local.day, local.hour, local.minute, local.second);
    if (length <= 0 || static_cast<std::size_t>(length) >= room)
        return 0;
    std::memcpy(out, text, static_cast<std::size_t>(length) + 1);
    return static_cast<std::size_t>(length);
}

unsigned long Logger::GetProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

unsigned long long Logger::GetThreadId()
{
    return static_cast<unsigned long long>(::gettid());
}

} // namespace merxa
