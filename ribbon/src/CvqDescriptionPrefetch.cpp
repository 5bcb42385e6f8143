#include "CvqDescriptionPrefetch.h"

#include "CvqDescriptionCheck.h"
#include "OvqDataParserUtilities.h"
#include "RibbonBundle.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/stat.h>

namespace Quillmap {

namespace {

// Which file a path names, and which version of it: a file replaced or
// changed since it was read ahead gives another stamp.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const QString& path)
    {
        FileStamp stamp;
        struct stat info {};
        if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
            return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        stamp.changed = info.st_ctim;
        return stamp;
    }

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct DescriptionJob {
    enum class State { Queued, Running, Done, Taken };
    explicit DescriptionJob(const QString& file, void (*cost)() = nullptr)
        : name(file)
        , warmUp(cost)
    {
    }
    QString name;
    void (*warmUp)() = nullptr; // not a file: a one-time cost of the process, paid here
    State state = State::Queued;
    QString path;
    FileStamp stamp;
    QVariantMap data;
    QStringList warnings;
};

// The first image read of a process that has to guess the format asks every
// image-format plug-in, and so loads them all (and the libraries behind
// them). Done once, here, it costs the main thread nothing later. Qt's
// plug-in loader is thread-safe and gives the instances to the main thread.
void loadImageFormatPlugins()
{
    static std::atomic<bool> loaded{false};
    if (loaded.exchange(true))
        return;
    QByteArray header("\x89PNG\r\n\x1a\n", 8);
    QBuffer buffer(&header);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::imageFormat(&buffer);
}

// The bundle's strings tables of the preferred languages, read and kept by
// the bundle when the first text is looked up (a page's title, right after
// the first page is read).
void readStringsTables()
{
    if (cocoa::Bundle* bundle = ribbonBundle())
        bundle->localizedString(QStringLiteral(""), QStringLiteral(""));
}

} // namespace

struct CvqDescriptionPrefetch::Private {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<DescriptionJob> jobs; // the root first; references stay valid as jobs are added
    bool listed = false;  // the root was read and its pages queued
    bool stopping = false;
    int workers = 1;
    std::vector<std::thread> threads;
    Private* previous = nullptr; // the prefetch alive before this one

    // Reads job (marked running by the caller, who holds lock) without the
    // lock, then stores the result; the root's result lists the pages.
    void read(DescriptionJob& job, std::unique_lock<std::mutex>& lock)
    {
        if (void (*const warmUp)() = job.warmUp) {
            lock.unlock(); // from here on the job may be gone, should the prefetch stop
            warmUp();
            lock.lock();
            if (!stopping) // else the job is gone with the others
                job.state = DescriptionJob::State::Taken;
            return;
        }
        const QString name = job.name;
        lock.unlock();
        // Stamped before it is read: a file replaced meanwhile shows at the take.
        const QString expected = OvqDataParserUtilities::descriptionPath(name);
        const FileStamp stamp = FileStamp::of(expected);
        QStringList warnings;
        QString path;
        QVariantMap data = OvqDataParserUtilities::readPlistData(name, &warnings, &path);
        lock.lock();
        if (stopping)
            return; // the jobs are gone: nobody takes the result
        job.path = path;
        job.stamp = path == expected ? stamp : FileStamp{};
        job.warnings = warnings;
        job.state = DescriptionJob::State::Done;
        if (!listed) {
            const QVariantList pages = data.value(pagesKey).toList();
            for (qsizetype i = 0; i < pages.size(); ++i) {
                jobs.emplace_back(pages.at(i).toString());
                if (i == 0)
                    jobs.emplace_back(QString(), &readStringsTables);
            }
            // The customisation reads the root again once the pages are built.
            jobs.emplace_back(name);
            jobs.emplace_back(QString(), &loadImageFormatPlugins);
            listed = true;
            startWorkers(int(jobs.size()) - 1);
        }
        job.data = std::move(data);
        changed.notify_all();
    }

    // Up to `wanted` threads in all, each reading queued files until none is left.
    void startWorkers(int wanted)
    {
        const int count = std::min(wanted, workers);
        while (!stopping && int(threads.size()) < count)
            threads.emplace_back([this] { work(); });
    }

    void work()
    {
        pthread_setname_np(pthread_self(), "ribbon descr");
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopping)
                return;
            auto queued = std::find_if(jobs.begin(), jobs.end(),
                                       [](const DescriptionJob& job) { return job.state == DescriptionJob::State::Queued; });
            if (queued == jobs.end()) {
                if (listed)
                    return;
                changed.wait(lock);
                continue;
            }
            queued->state = DescriptionJob::State::Running;
            read(*queued, lock);
        }
    }

    // The first result for name not taken yet, waited for or read here.
    std::optional<DescriptionJob> takeJob(const QString& name)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            auto found = std::find_if(jobs.begin(), jobs.end(), [&name](const DescriptionJob& job) {
                return job.state != DescriptionJob::State::Taken && !job.warmUp && job.name == name;
            });
            DescriptionJob* job = found != jobs.end() ? &*found : nullptr;
            if (!job && listed)
                return std::nullopt;
            // Not known before the root is read: read the root first.
            if (!job)
                job = &jobs.front();
            if (job->state == DescriptionJob::State::Queued) {
                job->state = DescriptionJob::State::Running;
                read(*job, lock);
                continue;
            }
            if (job->state == DescriptionJob::State::Running) {
                changed.wait(lock);
                continue;
            }
            if (job->name != name) // the root, read to learn the pages
                continue;
            job->state = DescriptionJob::State::Taken;
            DescriptionJob taken = std::move(*job);
            job->data.clear();
            return taken;
        }
    }
};

namespace {

// The prefetch alive on the main thread; null when none is.
CvqDescriptionPrefetch::Private* s_currentPrefetch = nullptr;

} // namespace

CvqDescriptionPrefetch::CvqDescriptionPrefetch(const QString& root, QObject* parent, int workers)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // The bundle is found through the application; without either there is
    // nothing to read ahead (and the workers never search for the bundle).
    if (!QCoreApplication::instance() || !ribbonBundle())
        return;
    d->workers = workers > 0 ? workers : std::clamp(QThread::idealThreadCount() - 1, 1, 3);
    d->jobs.emplace_back(root);
    d->previous = s_currentPrefetch;
    s_currentPrefetch = d.get();
    {
        std::lock_guard lock(d->mutex);
        d->startWorkers(1);
    }
    // The build that asks for the files runs in the turn of the event loop
    // that made this; results left over are not kept for later reads.
    QTimer::singleShot(0, this, [this] { stop(); });
}

CvqDescriptionPrefetch::~CvqDescriptionPrefetch()
{
    stop();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(d->mutex);
        threads.swap(d->threads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

void CvqDescriptionPrefetch::stop()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        d->jobs.clear(); // a worker still reading looks at stopping before its job
    }
    d->changed.notify_all();
    // Unlinked wherever it sits, should prefetches end out of order.
    for (Private** link = &s_currentPrefetch; *link; link = &(*link)->previous) {
        if (*link == d.get()) {
            *link = d->previous;
            break;
        }
    }
}

std::optional<QVariantMap> CvqDescriptionPrefetch::take(const QString& name)
{
    for (Private* prefetch = s_currentPrefetch; prefetch; prefetch = prefetch->previous) {
        std::optional<DescriptionJob> job = prefetch->takeJob(name);
        if (!job)
            continue;
        // What the bundle names now, as it is now: else the read is void.
        if (job->path != OvqDataParserUtilities::descriptionPath(name) || !(job->stamp == FileStamp::of(job->path)))
            return std::nullopt;
        for (const QString& line : std::as_const(job->warnings))
            CvqDescriptionCheck::warn(line, nullptr);
        return std::move(job->data);
    }
    return std::nullopt;
}

} // namespace Quillmap
