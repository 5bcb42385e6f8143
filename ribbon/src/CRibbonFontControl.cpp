/*
 * Builds the ribbon's font panel: a size list, grow and shrink buttons, style toggles, a colour
 * popup, an alignment menu and a clear-format button, plus a font family list that is built on
 * demand. addDataToObject copies each control's entry from the host dictionary into its properties
 * and wires actions to the bridge's performAction. Combo boxes and the colour go through
 * sendDataToHandler instead. Validation and the icon-appearance switch walk fixed lists of the
 * controls. createFontControl must run first, since every control pointer stays null until then.
 */
#include "CRibbonFontControl.h"

#include "CvqImageUtilities.h"
#include "CvqPopupColorButton.h"
#include "OvqRibbonControlUtilities.h"
#include "QFontFamilyDelegate.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/OfficePopupMenu.h>
#include <qtitan/RibbonButton.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace Quillmap {

namespace {

// The size list's Auto entry is matched by exact, case-sensitive text.
const QString IDS_AUTO_FONT_SIZE = QStringLiteral("Auto");
// The panel's maximum width. The family list gets its own size hint plus 55 as a fixed width, and
// the size list is at most 60 wide.
const int kMaximumWidth = 360;
const int kFamilyExtraWidth = 55;
const int kSizeListWidth = 60;

QIcon iconPair(const char* name16, const char* name32)
{
    return CvqImageUtilities::qtnIcon(QString::fromLatin1(name16), QString::fromLatin1(name32));
}

// An action showing the dark pair, the light pair kept for the switch; the
// parent owns it.
QAction* pairedAction(const char* dark16, const char* dark32, const char* light16, const char* light32,
                      QObject* parent)
{
    auto* action = new QAction(iconPair(dark16, dark32), QString(), parent);
    action->setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, iconPair(light16, light32));
    return action;
}

// The panel's buttons show their images only; titles are in the tool tips.
Qtitan::RibbonButton* buttonFor(QAction* action)
{
    auto* button = new Qtitan::RibbonButton;
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

// A missing key gives an empty identifier to the localization lookup.
QString localized(const QVariantMap& entry, const QString& key)
{
    return OvqRibbonControlUtilities::localizedStringWithId(entry.value(key).toString());
}

} // namespace

// The dark-mode sheet is applied when the appearance is dark, and the light-mode sheet otherwise.
const QString CRibbonFontControl::m_separatorLightStyleSheet = QStringLiteral("background-color: rgb(101, 101, 101);");
const QString CRibbonFontControl::m_separatorDarkStyleSheet = QStringLiteral("background-color: rgb(233, 233, 233);");

// m_bridge is checked before each use, so the panel works without a bridge but sends nothing.
CRibbonFontControl::CRibbonFontControl(CRibbonControlHelper* bridge, Qtitan::RibbonGroup* group)
    : Qtitan::RibbonToolBarControl(group)
    , m_bridge(bridge)
{
}

CRibbonFontControl::~CRibbonFontControl() = default;

QList<QAction*>& CRibbonFontControl::actionsToCustomize()
{
    return m_actionsToCustomize;
}

// Made without a parent. The grid layout reparents it to the row when it is added.
QFrame* CRibbonFontControl::verticalLineFrame()
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::VLine);
    frame->setLineWidth(1);
    return frame;
}

// A checkable, low-priority action owned by the panel.
QAction* CRibbonFontControl::toggleAction(const char* dark16, const char* dark32, const char* light16,
                                          const char* light32)
{
    QAction* action = pairedAction(dark16, dark32, light16, light32, this);
    action->setPriority(QAction::LowPriority);
    action->setCheckable(true);
    return action;
}

void CRibbonFontControl::createFontControl(const QVariant& dictionary)
{
    // A dictionary that is not a map builds nothing, so every control pointer stays null.
    if (dictionary.metaType().id() != QMetaType::QVariantMap)
        return;
    setMaximumWidth(kMaximumWidth);

    m_fontSize = new QComboBox;
    m_fontSize->setEditable(false);
    m_fontSize->setMaximumWidth(kSizeListWidth);
    for (int size : QFontDatabase::standardSizes())
        m_fontSize->addItem(QString::number(size));
    // The size list selects the application font's point size. When that size is not among the
    // standard sizes, findText returns -1 and nothing is selected.
    m_fontSize->setCurrentIndex(m_fontSize->findText(QString::number(QApplication::font().pointSize())));

    m_growFontAction =
        pairedAction(darkmode_fontgrow16_File, darkmode_fontgrow32_File, fontgrow16_File, fontgrow32_File, this);
    m_growFontAction->setText(tr("Grow Font"));
    m_shrinkFontAction = pairedAction(darkmode_fontshrink16_File, darkmode_fontshrink32_File, fontshrink16_File,
                                      fontshrink32_File, this);
    m_shrinkFontAction->setText(tr("Shrink Font"));
    auto* growShrink = new QGridLayout;
    growShrink->setSpacing(0);
    growShrink->setContentsMargins(0, 0, 0, 0);
    growShrink->addWidget(buttonFor(m_growFontAction), 0, 0);
    growShrink->addWidget(buttonFor(m_shrinkFontAction), 0, 1);

    auto* rows = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    rows->addLayout(top);
    rows->addLayout(bottom);
    top->setSpacing(2);
    top->addWidget(m_fontSize);
    top->addLayout(growShrink);

    m_boldAction = toggleAction(darkmode_bold16_File, darkmode_bold32_File, bold16_File, bold32_File);
    m_boldAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    m_italicAction = toggleAction(darkmode_italic16_File, darkmode_italic32_File, italic16_File, italic32_File);
    m_italicAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_underlineAction =
        toggleAction(darkmode_textunder16_File, darkmode_textunder32_File, textunder16_File, textunder32_File);
    m_underlineAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_strikethroughAction = toggleAction(darkmode_strikethrough16_File, darkmode_strikethrough32_File,
                                         strikethrough16_File, strikethrough32_File);

    // The button starts with the palette's text colour. Picking a colour calls textColor, and
    // triggering the action resends the button's current colour.
    m_colorButton = new CvqPopupColorButton(QApplication::palette().color(QPalette::Current, QPalette::Text), nullptr);
    m_colorAction = pairedAction(darkmode_color16_File, darkmode_color32_File, color16_File, color32_File, this);
    m_colorButton->setDefaultAction(m_colorAction);
    connect(m_colorButton, &CvqPopupColorButton::currentColorChanged, this, &CRibbonFontControl::textColor);
    connect(m_colorAction, &QAction::triggered, this, &CRibbonFontControl::setColorText);

    // This is null when the dictionary has no alignment entry, and that cell is skipped below.
    QWidget* alignment = alignTextControl(dictionary);

    m_clearFormatAction =
        pairedAction(darkmode_fontclear16_File, darkmode_fontclear32_File, fontclear16_File, fontclear32_File, this);

    for (QFrame*& separator : m_separators)
        separator = verticalLineFrame();
    auto* row = new QWidget;
    auto* grid = new QGridLayout(row);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The array order is the column order. Null cells leave their columns empty.
    QWidget* cells[] = {buttonFor(m_boldAction), buttonFor(m_italicAction), buttonFor(m_underlineAction),
                        buttonFor(m_strikethroughAction), m_separators[0], m_colorButton, m_separators[1],
                        alignment, m_separators[2], buttonFor(m_clearFormatAction)};
    for (int column = 0; column < 10; ++column)
        if (cells[column])
            grid->addWidget(cells[column], 0, column);
    bottom->addWidget(row, 0, Qt::AlignLeft);

    // The family list is made when the panel is first measured, shown or
    // validated: building it reads the whole font database and loads Qt's
    // image plug-ins, which a ribbon whose font menu never opens need not pay.
    m_topRow = top;
    m_familyDictionary = dictionary;

    // The family list is not in this table. ensureFontFamilyList attaches its entry from
    // m_familyDictionary.
    const std::pair<const char*, QObject*> entries[] = {
        {ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE, m_fontSize},
        {ID_RIBBON_FONT_CTRL_BTN_INCREASE, m_growFontAction}, {ID_RIBBON_FONT_CTRL_BTN_DECREASE, m_shrinkFontAction},
        {ID_RIBBON_FONT_CTRL_BTN_BOLD, m_boldAction},         {ID_RIBBON_FONT_CTRL_BTN_ITALIC, m_italicAction},
        {ID_RIBBON_FONT_CTRL_BTN_UNDERLINE, m_underlineAction},
        {ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH, m_strikethroughAction},
        {ID_RIBBON_FONT_CTRL_BTN_COLOR, m_colorAction},       {ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT, m_clearFormatAction},
    };
    for (const auto& [identifier, object] : entries)
        addDataToObject(QString::fromLatin1(identifier), dictionary, object);
}

QFontComboBox* CRibbonFontControl::fontFamilyList() const
{
    const_cast<CRibbonFontControl*>(this)->ensureFontFamilyList();
    return m_fontFamily;
}

// Does nothing once the list exists or before createFontControl has set m_topRow. The list is
// placed first in the top row, ahead of the size list.
void CRibbonFontControl::ensureFontFamilyList()
{
    if (m_fontFamily || !m_topRow)
        return;
    m_fontFamily = new QFontComboBox;
    m_fontFamily->setEditable(false);
    const int familyWidth = m_fontFamily->sizeHint().width() + kFamilyExtraWidth;
    m_fontFamily->setMinimumWidth(familyWidth);
    m_fontFamily->setMaximumWidth(familyWidth);
    m_fontFamily->setItemDelegate(new QFontFamilyDelegate(m_fontFamily));
    m_topRow->insertWidget(0, m_fontFamily);
    // Tab visits the family list first, as when it was made with the panel.
    QList<QWidget*> tabbed;
    // Collects the panel's own tab-focusable descendants in their current focus order, leaving out
    // the family list. The loop stops on returning to the panel or at a null link.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w != m_fontFamily && !m_fontFamily->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            tabbed << w;
    QWidget* previous = m_fontFamily;
    for (QWidget* w : std::as_const(tabbed)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    addDataToObject(QString::fromLatin1(ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY), m_familyDictionary, m_fontFamily);
    // The dictionary is only needed once, so it is dropped here.
    m_familyDictionary.clear();
}

// The list is built before measuring so that the hint includes its width. minimumSizeHint does the
// same.
QSize CRibbonFontControl::sizeHint() const
{
    const_cast<CRibbonFontControl*>(this)->ensureFontFamilyList();
    return Qtitan::RibbonToolBarControl::sizeHint();
}

QSize CRibbonFontControl::minimumSizeHint() const
{
    const_cast<CRibbonFontControl*>(this)->ensureFontFamilyList();
    return Qtitan::RibbonToolBarControl::minimumSizeHint();
}

bool CRibbonFontControl::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        ensureFontFamilyList();
    return Qtitan::RibbonToolBarControl::event(event);
}

// Returns null when the dictionary has no alignment entry. The menu and the three actions belong
// to the button, and the exclusive group allows only one checked alignment.
QWidget* CRibbonFontControl::alignTextControl(const QVariant& dictionary)
{
    if (dictionary.metaType().id() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap controls = dictionary.toMap();
    if (!controls.contains(ID_RIBBON_FONT_MENU_ALIGNMENT))
        return nullptr;
    const QVariantMap entry = controls.value(ID_RIBBON_FONT_MENU_ALIGNMENT).toMap();

    auto* button = new Qtitan::RibbonButton;
    m_alignMenu = new QMenu(button);
    auto* group = new QActionGroup(m_alignMenu);
    group->setExclusive(true);
    m_alignLeftAction =
        pairedAction(darkmode_alignleft16_File, darkmode_alignleft32_File, alignleft16_File, alignleft32_File, button);
    m_alignCenterAction = pairedAction(darkmode_aligncenter16_File, darkmode_aligncenter32_File, aligncenter16_File,
                                       aligncenter32_File, button);
    m_alignRightAction = pairedAction(darkmode_alignright16_File, darkmode_alignright32_File, alignright16_File,
                                      alignright32_File, button);
    for (QAction* action : {m_alignLeftAction, m_alignCenterAction, m_alignRightAction}) {
        action->setCheckable(true);
        group->addAction(action);
        m_alignMenu->addAction(action);
    }
    // The menu carries the light-mode icon for the appearance switch, while its menu action shows
    // the dark-mode one.
    m_alignMenu->setProperty(CRibbonControlHelper::propertyKeyIconForAppearance,
                             iconPair(aligncenter16_File, aligncenter32_File));
    m_alignMenu->setTitle(localized(entry, titleKey));
    m_alignMenuAction = m_alignMenu->menuAction();
    m_alignMenuAction->setIcon(iconPair(darkmode_aligncenter16_File, darkmode_aligncenter32_File));
    m_alignMenuAction->setToolTip(localized(entry, toolTipKey) + QLatin1Char('\n'));
    button->setDefaultAction(m_alignMenuAction);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);

    addDataToObject(ID_RIBBON_FONT_MENU_ALIGNMENT, dictionary, m_alignMenu);
    // The three alignment items are looked up in the alignment entry's own menu map, not in the
    // top-level dictionary.
    const QVariant items = entry.value(menuKey);
    addDataToObject(QString::fromLatin1(ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT), items, m_alignLeftAction);
    addDataToObject(QString::fromLatin1(ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER), items, m_alignCenterAction);
    addDataToObject(QString::fromLatin1(ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT), items, m_alignRightAction);
    return button;
}

void CRibbonFontControl::addDataToObject(const QString& identifier, const QVariant& dictionary, QObject* object)
{
    // When the identifier is missing, the object gets no properties and no connections.
    if (!object || dictionary.metaType().id() != QMetaType::QVariantMap)
        return;
    const QVariantMap controls = dictionary.toMap();
    if (!controls.contains(identifier))
        return;
    const QVariantMap entry = controls.value(identifier).toMap();
    const QString tooltip = localized(entry, toolTipKey) + QLatin1Char('\n');
    const QString title = localized(entry, titleKey);
    const QString command = entry.value(actionKey).toString();
    const int tag = entry.value(tagKey).toInt();

    object->setProperty(CRibbonControlHelper::propertyKeyAction, command);
    object->setProperty(CRibbonControlHelper::propertyKeyActionTitle, title);
    object->setProperty(CRibbonControlHelper::propertyKeyActionTag, tag);
    object->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
    object->setProperty(CRibbonControlHelper::propertyKeyModeData, 0);

    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(title);
        action->setToolTip(tooltip);
        // The colour action is not connected to performAction. Its trigger goes to setColorText,
        // which sends the colour through sendDataToHandler. Every other action also closes the
        // parent popup.
        if (identifier != QLatin1String(ID_RIBBON_FONT_CTRL_BTN_COLOR)) {
            if (m_bridge)
                connect(action, &QAction::triggered, m_bridge.data(), qOverload<>(&CRibbonControlHelper::performAction));
            connect(action, &QAction::triggered, this, &CRibbonFontControl::closeParentMenu);
        }
        m_actionsToCustomize.append(action);
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
        combo->setToolTip(tooltip);
        // The object name set here is the identifier the combo was registered under.
        combo->setObjectName(identifier);
        connect(combo, &QComboBox::activated, this, &CRibbonFontControl::textComboBox);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setToolTip(tooltip);
    }
}

// The text is stored under UserData because sendDataToHandler sends that property, not its text
// argument.
void CRibbonFontControl::textComboBox(int index)
{
    Q_UNUSED(index);
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (!combo)
        return;
    const QString text = combo->currentText();
    combo->setProperty(CRibbonControlHelper::propertyKeyString, text);
    combo->setProperty(CRibbonControlHelper::propertyKeyUserData, text);
    // The host may close the window, and delete this control, from inside its block.
    QPointer<CRibbonFontControl> alive(this);
    if (m_bridge)
        m_bridge->sendDataToHandler(text, combo);
    if (alive)
        closeParentMenu();
}

// An invalid colour is ignored. The button shows the new colour only after the host has had it,
// and only if the panel still exists.
void CRibbonFontControl::textColor(const QColor& col)
{
    if (!col.isValid() || !m_colorAction)
        return;
    m_colorAction->setProperty(CRibbonControlHelper::propertyKeyUserData, col);
    QPointer<CRibbonFontControl> alive(this);
    if (m_bridge)
        m_bridge->sendDataToHandler(QString(), m_colorAction);
    if (!alive)
        return;
    if (m_colorButton)
        m_colorButton->setColor(col);
    closeParentMenu();
}

void CRibbonFontControl::setColorText()
{
    if (m_colorButton)
        textColor(m_colorButton->color());
}

// Hides the panel's parent only when that parent is an office popup menu.
void CRibbonFontControl::closeParentMenu()
{
    if (auto* menu = qobject_cast<Qtitan::OfficePopupMenu*>(parent()))
        menu->hide();
}

void CRibbonFontControl::menuHidden()
{
    if (m_alignMenu)
        m_alignMenu->close();
}

void CRibbonFontControl::colorChanged(const QColor& color)
{
    if (m_colorButton)
        m_colorButton->setColor(color);
}

// Returns 0 for Auto, empty, unparsable or non-positive text. For example, "10.5" gives 10.5.
float CRibbonFontControl::getFontSize() const
{
    if (!m_fontSize)
        return 0.0f;
    const QString text = m_fontSize->currentText();
    if (text == IDS_AUTO_FONT_SIZE)
        return 0.0f;
    bool ok = false;
    const float size = text.toFloat(&ok);
    return ok && size > 0.0f ? size : 0.0f;
}

bool CRibbonFontControl::isAutoFontSize() const
{
    return m_fontSize && m_fontSize->currentText() == IDS_AUTO_FONT_SIZE;
}

bool CRibbonFontControl::existsAutoFontSize() const
{
    return m_fontSize && m_fontSize->findText(IDS_AUTO_FONT_SIZE, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

// A size of 0 changes nothing. A negative size selects nothing. The 'g' format turns 12 into "12",
// which matches a list entry.
void CRibbonFontControl::setFontSize(float size)
{
    if (!m_fontSize || size == 0.0f)
        return;
    setCombobox(m_fontSize, size > 0.0f ? QString::number(size, 'g', 6) : QString());
}

// Auto is inserted at the top when it should exist and is missing. It is removed when it should
// not exist.
void CRibbonFontControl::setAutoFontSize(bool select, bool exists)
{
    if (!m_fontSize)
        return;
    const int autoIndex = m_fontSize->findText(IDS_AUTO_FONT_SIZE, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (exists && autoIndex < 0)
        m_fontSize->insertItem(0, IDS_AUTO_FONT_SIZE);
    else if (!exists && autoIndex >= 0)
        m_fontSize->removeItem(autoIndex); // the "Auto" entry itself, wherever it stands
    if (select)
        setCombobox(m_fontSize, IDS_AUTO_FONT_SIZE);
}

// When no item matches the text exactly, the index becomes -1 and the selection is cleared.
void CRibbonFontControl::setCombobox(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    combo->setCurrentText(text);
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CRibbonFontControl::validateControls(std::function<void(QObject*)> visitor)
{
    ensureFontFamilyList(); // the host is asked about the list's current family
    QObject* objects[] = {m_fontFamily,      m_fontSize,          m_growFontAction,    m_shrinkFontAction,
                          m_boldAction,      m_italicAction,      m_underlineAction,   m_strikethroughAction,
                          m_alignCenterAction, m_alignLeftAction, m_alignRightAction, m_colorAction,
                          m_clearFormatAction};
    for (QObject* object : objects)
        visitor(object); // an empty visitor throws std::bad_function_call
}

// The alignment menu is included because its property holds the light-mode icon. Separators get
// the style sheet and shadow for the current mode.
void CRibbonFontControl::changeIconsAppearence()
{
    QObject* objects[] = {m_boldAction,        m_underlineAction,  m_italicAction,      m_strikethroughAction,
                          m_colorAction,       m_growFontAction,   m_shrinkFontAction,  m_alignCenterAction,
                          m_alignLeftAction,   m_alignRightAction, m_alignMenu,         m_clearFormatAction};
    for (QObject* object : objects)
        OvqRibbonControlUtilities::changeIconAppearenceForObject(object);
    const bool dark = OvqRibbonControlUtilities::isAppearanceModeDark();
    for (QFrame* separator : m_separators) {
        if (!separator)
            continue;
        separator->setStyleSheet(dark ? m_separatorDarkStyleSheet : m_separatorLightStyleSheet);
        separator->setFrameShadow(dark ? QFrame::Raised : QFrame::Sunken);
    }
}

} // namespace Quillmap
