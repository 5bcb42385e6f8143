#include "CvqLazyIcon.h"

#include "CvqImageUtilities.h"

#include <QFile>
#include <QImage>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <memory>

namespace Quillmap {

namespace {

LazyIconDecodeRecorder* s_recorder = nullptr;

} // namespace

// For PNG (all the ribbon's images) the first 24 bytes, anything else
// through an image reader.
QSize imageFileSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (head.size() == 24 && head.startsWith(png) && head.mid(12, 4) == "IHDR") {
        const auto* p = reinterpret_cast<const uchar*>(head.constData());
        return QSize(int(qFromBigEndian<quint32>(p + 16)), int(qFromBigEndian<quint32>(p + 20)));
    }
    file.close();
    return QImageReader(path).size();
}

// A byte of 0 means 256.
QList<QSize> icoDirectorySizes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(6);
    if (head.size() < 6)
        return {};
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const int count = qFromLittleEndian<quint16>(h + 4);
    if (qFromLittleEndian<quint16>(h) != 0 || qFromLittleEndian<quint16>(h + 2) != 1 || count == 0)
        return {};
    const QByteArray entries = file.read(qint64(count) * 16);
    if (entries.size() < count * 16)
        return {};
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const uchar*>(entries.constData()) + i * 16;
        sizes << QSize(e[0] ? e[0] : 256, e[1] ? e[1] : 256);
    }
    return sizes;
}

namespace {

using FrameReader = std::function<QList<QImage>(const QString&)>;

void addFrames(QIcon& icon, const FrameReader& frames, const QString& path)
{
    for (const QImage& frame : frames(path))
        icon.addPixmap(QPixmap::fromImage(frame), QIcon::Normal, QIcon::Off);
}

// The decoded icon is shared between the copies QIcon makes of the engine,
// so a detached copy does not decode the files a second time.
struct LazyIconData {
    QStringList paths;
    // Set for a file of several frames (ICO): it decodes them all, and the
    // sizes come from the file's directory.
    FrameReader frames;
    QIcon icon;
    bool loaded = false;
    // Set for an icon of one pixmap made from paths' only file (a gallery
    // cell): make() gives it, makeSize() its size without decoding.
    std::function<QPixmap()> make;
    std::function<QSize()> makeSize;
    QList<QSize> headerSizes; // read on first need, without decoding
    bool headersRead = false;
    // Set for an icon made from other icons: makeIcon() gives all of it on
    // first need, and madeIconNull answers isNull() before then.
    std::function<QIcon()> makeIcon;
    bool madeIconNull = false;

    // The size QIcon would draw at for a request of size: the smallest image
    // at least that large (else the largest), shrunk to fit, aspect kept.
    QSize fittingSize(const QSize& size)
    {
        if (!headersRead) {
            headersRead = true;
            if (make) {
                const QSize s = makeSize ? makeSize() : QSize();
                if (s.isValid() && !s.isEmpty())
                    headerSizes << s;
            }
            for (const QString& path : make ? QStringList() : paths) {
                if (frames) {
                    headerSizes << icoDirectorySizes(path);
                    continue;
                }
                const QSize s = imageFileSize(path);
                if (s.isValid() && !s.isEmpty())
                    headerSizes << s;
            }
        }
        const qint64 wanted = qint64(size.width()) * size.height();
        QSize best;
        for (const QSize& s : std::as_const(headerSizes)) {
            if (!best.isValid()) {
                best = s;
                continue;
            }
            const qint64 a = qint64(best.width()) * best.height();
            const qint64 b = qint64(s.width()) * s.height();
            if (std::max(a, b) >= wanted) {
                if (a < wanted || (b >= wanted && b < a))
                    best = s;
            } else if (b > a) {
                best = s;
            }
        }
        if (best.isValid() && (best.width() > size.width() || best.height() > size.height()))
            best.scale(size, Qt::KeepAspectRatio);
        return best.isValid() ? best : QSize();
    }

    const QIcon& load()
    {
        if (!loaded) {
            loaded = true;
            if (makeIcon) {
                icon = makeIcon();
                return icon;
            }
            for (const QString& path : std::as_const(paths)) {
                if (s_recorder)
                    s_recorder->files << path;
                if (make) {
                    const QPixmap pixmap = make();
                    if (!pixmap.isNull())
                        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
                    continue;
                }
                if (frames) {
                    addFrames(icon, frames, path);
                    continue;
                }
                const QPixmap pixmap = CvqImageUtilities::pixmapFromFile(path);
                if (!pixmap.isNull())
                    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
            }
        }
        return icon;
    }
};

class LazyIconEngine final : public QIconEngine {
public:
    explicit LazyIconEngine(std::shared_ptr<LazyIconData> data) : m_data(std::move(data)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_data->load().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_data->load().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return m_data->load().pixmap(size, scale, mode, state);
    }

    // Menus and styles ask for sizes while laying out: answered from the
    // files' headers, without decoding them.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (m_data->loaded || m_data->makeIcon)
            return m_data->load().actualSize(size, mode, state);
        return m_data->fittingSize(size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_data->load().availableSizes(mode, state);
    }

    // Known without decoding: a file that turns out unreadable is the rare
    // case, and the icon reports itself null once it has been loaded.
    bool isNull() override
    {
        if (m_data->makeIcon)
            return m_data->loaded ? m_data->icon.isNull() : m_data->madeIconNull;
        return m_data->paths.isEmpty() || (m_data->loaded && m_data->icon.isNull());
    }

    // Adding to the icon changes it: this copy takes its own decoded icon.
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        detach().addPixmap(pixmap, mode, state);
    }

    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        detach().addFile(fileName, size, mode, state);
    }

    QString key() const override { return QStringLiteral("QuillmapLazyIcon"); }

    QIconEngine* clone() const override { return new LazyIconEngine(m_data); }

private:
    QIcon& detach()
    {
        auto own = std::make_shared<LazyIconData>();
        own->paths = m_data->paths;
        own->frames = m_data->frames;
        own->make = m_data->make;
        own->makeSize = m_data->makeSize;
        own->makeIcon = m_data->makeIcon;
        own->icon = m_data->load();
        own->loaded = true;
        m_data = std::move(own);
        return m_data->icon;
    }

    std::shared_ptr<LazyIconData> m_data;
};

} // namespace

QIcon lazyIconFromFiles(const QStringList& paths)
{
    auto data = std::make_shared<LazyIconData>();
    for (const QString& path : paths)
        if (!path.isEmpty())
            data->paths << path;
    if (data->paths.isEmpty())
        return {};
    return QIcon(new LazyIconEngine(std::move(data)));
}

QIcon lazyIconFromIcoFile(const QString& path, std::function<QList<QImage>(const QString&)> frames)
{
    if (path.isEmpty() || !frames)
        return {};
    // Anything but a readable ICO directory is decoded now, so that a missing
    // or broken file still gives a null icon.
    if (icoDirectorySizes(path).isEmpty()) {
        QIcon icon;
        addFrames(icon, frames, path);
        return icon;
    }
    auto data = std::make_shared<LazyIconData>();
    data->paths << path;
    data->frames = std::move(frames);
    return QIcon(new LazyIconEngine(std::move(data)));
}

QIcon lazyIconFromMaker(const QString& path, std::function<QPixmap()> make, std::function<QSize()> size)
{
    if (path.isEmpty() || !make)
        return {};
    auto data = std::make_shared<LazyIconData>();
    data->paths << path;
    data->make = std::move(make);
    data->makeSize = std::move(size);
    return QIcon(new LazyIconEngine(std::move(data)));
}

QIcon lazyIconMadeBy(std::function<QIcon()> make, bool isNull)
{
    if (!make)
        return {};
    auto data = std::make_shared<LazyIconData>();
    data->makeIcon = std::move(make);
    data->madeIconNull = isNull;
    return QIcon(new LazyIconEngine(std::move(data)));
}

LazyIconDecodeRecorder::LazyIconDecodeRecorder()
{
    Q_ASSERT(!s_recorder);
    s_recorder = this;
}

LazyIconDecodeRecorder::~LazyIconDecodeRecorder()
{
    s_recorder = nullptr;
}

} // namespace Quillmap
