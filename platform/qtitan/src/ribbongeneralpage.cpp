/*
 * Builds a page of four checkable theme buttons and a checkable minimise button whose clicks act
 * at once. A theme click sets the Office2016Style theme to the button's id, and the minimise
 * toggle calls setMinimized on the bar. setupPage brings the buttons in line with the current
 * style and bar state; until it runs, no button is checked.
 */
#include "ribbongeneralpage.h"

#include "qtitan/Office2016Style.h"
#include "qtitan/RibbonBar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Qtitan::detail {

namespace {

// Null whenever the application style is some other style, so each caller checks the result.
Office2016Style* officeStyle()
{
    return qobject_cast<Office2016Style*>(QApplication::style());
}

} // namespace

RibbonGeneralPage::RibbonGeneralPage(RibbonBar* bar, QWidget* parent) : QWidget(parent), m_bar(bar)
{
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("General options for working with the ribbon."), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* themeLabel = new QLabel(tr("Colour theme:"), this);
    layout->addWidget(themeLabel);
    auto* themes = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const QStringList names = {tr("Colorful"), tr("White"), tr("Dark Gray"), tr("Black")};
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(names[i], this);
        button->setCheckable(true);
        // The id is the index into names, and the click handler casts it straight to
        // Office2016Style::Theme, so the names have to follow the enumeration's order.
        group->addButton(button, i);
        themes->addWidget(button);
        m_themes.append(button);
    }
    themes->addStretch(1);
    layout->addLayout(themes);
    connect(group, &QButtonGroup::idClicked, this, [](int id) {
        if (Office2016Style* style = officeStyle())
            style->setTheme(Office2016Style::Theme(id));
    });

    auto* stateLabel = new QLabel(tr("Ribbon:"), this);
    layout->addWidget(stateLabel);
    m_minimize = new QPushButton(tr("Minimize the Ribbon"), this);
    m_minimize->setCheckable(true);
    auto* row = new QHBoxLayout;
    row->addWidget(m_minimize);
    row->addStretch(1);
    layout->addLayout(row);
    // m_bar is a QPointer, so a toggle after the bar is destroyed does nothing.
    connect(m_minimize, &QPushButton::toggled, this, [this](bool on) {
        if (m_bar)
            m_bar->setMinimized(on);
    });

    auto* note = new QLabel(tr("These options take effect at once."), this);
    note->setEnabled(false);
    layout->addWidget(note);
    layout->addStretch(1);
}

void RibbonGeneralPage::setupPage()
{
    const Office2016Style* style = officeStyle();
    for (int i = 0; i < m_themes.size(); ++i) {
        m_themes[i]->setEnabled(style != nullptr);
        // Without the Office 2016 style every theme button is disabled and unchecked.
        m_themes[i]->setChecked(style && int(style->theme()) == i);
    }
    // Blocks toggled while mirroring the bar, so setting the check does not call setMinimized back
    // on the bar.
    const QSignalBlocker block(m_minimize);
    m_minimize->setChecked(m_bar && m_bar->isMinimized());
}

} // namespace Qtitan::detail
