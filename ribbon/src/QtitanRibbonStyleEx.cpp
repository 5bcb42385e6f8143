#include "QtitanRibbonStyleEx.h"

#include "Office2016StyleEx.h"

#include <QApplication>
#include <QStyleFactory>

namespace Quillmap {

namespace {

// How many owners share the style: the last one to go deletes it.
const char* const kOwners = "QtitanRibbonStyleExOwners";

int addOwners(QStyle* style, int delta)
{
    const int owners = style->property(kOwners).toInt() + delta;
    style->setProperty(kOwners, owners);
    return owners;
}

} // namespace

QtitanRibbonStyleEx::QtitanRibbonStyleEx()
{
    init();
}

QtitanRibbonStyleEx::~QtitanRibbonStyleEx()
{
    if (!m_style)
        return; // the application already replaced and deleted it
    if (addOwners(m_style, -1) > 0)
        return; // another owner still shows it
    if (qApp && QApplication::style() == m_style.data()) {
        // The application deletes the style it gives up; a plain one takes its place.
        QStyle* plain = QStyleFactory::create(QStringLiteral("Fusion"));
        if (plain) {
            QApplication::setStyle(plain);
            if (!m_style)
                return;
        }
    }
    if (m_style && !(qApp && QApplication::style() == m_style.data()))
        delete m_style.data();
}

void QtitanRibbonStyleEx::init()
{
    if (!qApp)
        return;
    if (auto* current = qobject_cast<Office2016StyleEx*>(QApplication::style())) {
        m_style = current;
    } else {
        QStyle* native = QStyleFactory::create(QApplication::style()->objectName());
        m_style = new Office2016StyleEx(native);
        m_style->setTheme(Qtitan::Office2016Style::Colorful);
    }
    addOwners(m_style, 1);
    QApplication::setStyle(m_style.data());
}

void QtitanRibbonStyleEx::setAppearanceMode(EAppearanceMode mode)
{
    // The application dropped the ribbon's style: the ribbon needs it back.
    const bool fresh = !m_style && qApp;
    if (fresh)
        init();
    Q_ASSERT_X(m_style, "setAppearanceMode", "false");
    if (!m_style || (mode == m_appearanceMode && !fresh))
        return;
    m_appearanceMode = mode;
    m_style->setTheme(mode == Dark ? Qtitan::Office2016Style::Black : Qtitan::Office2016Style::Colorful);
}

QtitanRibbonStyleEx::EAppearanceMode QtitanRibbonStyleEx::getAppearanceMode() const
{
    return m_appearanceMode;
}

Office2016StyleEx* QtitanRibbonStyleEx::style() const
{
    return m_style;
}

} // namespace Quillmap
