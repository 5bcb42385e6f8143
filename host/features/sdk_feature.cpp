// The Merxa SDK in the sample host: started from a Merxa.ini at start-up and
// stopped at the end; "Count a use (rating prompt)" in the Tools menu counts
// one use of a feature, which shows the rating page when it is due. A review
// request of the SDK opens the host's own review window.
#include "../hostfeature.h"

#include "Merxa.h"

#include <cocoa/workspace.h>

#include <QAction>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTextStream>

namespace {

class SdkFeature : public host::HostFeature {
public:
    int order() const override { return 300; }

    void addOptions(QCommandLineParser& parser) override
    {
        parser.addOption(m_iniOption);
    }

    QString checkOptions(const QCommandLineParser& parser) const override
    {
        const QString why = parser.isSet(m_iniOption) ? host::whyUnreadable(parser.value(m_iniOption)) : QString();
        return why.isEmpty() ? why : QStringLiteral("Cannot use --merxa-ini %1: %2.").arg(parser.value(m_iniOption), why);
    }

    void start(host::HostContext& context) override
    {
        m_out = context.out;
        const QString ini = context.options->isSet(m_iniOption) ? context.options->value(m_iniOption)
                                                                : QStringLiteral(QUILLMAP_SDK_INI);
        const QByteArray path = QFileInfo(ini).absoluteFilePath().toLocal8Bit();
        QByteArray language = QLocale::system().name().left(2).toLatin1();
        if (language.size() != 2 || language == "C")
            language = "en";

        MerxaInitParams params {};
        params.language[0] = language[0];
        params.language[1] = language[1];
        params.iniPath = path.constData();
        params.major = 1;
        params.minor = 0;
        const MerxaResult result = merxa_Init(params);
        *m_out << "SDK: merxa_Init(" << ini << ") returned " << result << Qt::endl;

        QAction* count = context.featureMenu->addAction(QStringLiteral("Count a use (rating prompt)"));
        QObject::connect(count, &QAction::triggered, count, [this] {
            merxa_InvokeProductReview(nullptr);
            *m_out << "SDK: counted a use" << Qt::endl;
        });

        QPointer<QMainWindow> window = context.window;
        const bool screenshotRun = context.screenshotRun;
        QObject::connect(cocoa::ReviewRequest::instance(), &cocoa::ReviewRequest::requested, context.window,
                         [this, window, screenshotRun] {
                             *m_out << "SDK: review requested" << Qt::endl;
                             if (!screenshotRun && window)
                                 showReviewWindow(window);
                         });
    }

    void stop() override
    {
        merxa_Uninit();
        if (m_out)
            *m_out << "SDK: merxa_Uninit" << Qt::endl;
    }

private:
    // Linux has no system review sheet: the host shows its own and tells the
    // SDK while it is on screen.
    static void showReviewWindow(QMainWindow* window)
    {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Rate Quillmap"),
                                    QStringLiteral("Enjoying Quillmap? A review helps other people find it."),
                                    QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        cocoa::ReviewRequest::instance()->setWindowShown(true);
        QObject::connect(box, &QMessageBox::finished, box, [] { cocoa::ReviewRequest::instance()->setWindowShown(false); });
        box->open();
    }

    const QCommandLineOption m_iniOption {QStringLiteral("merxa-ini"),
                                          QStringLiteral("Start the Merxa SDK from this Merxa.ini."),
                                          QStringLiteral("file")};
    QTextStream* m_out = nullptr;
};

QUILLMAP_HOST_FEATURE(SdkFeature);

} // namespace
