/*
 * Builds and refreshes the ribbon's account button. On construction the manager filters
 * application events and adds the button at once. It adds an action with a menu to the bar, finds
 * the RibbonButton the kit made for it by its text, tags that button with the account identifier
 * and leaves it disabled. updateButton and updateAccountButton(dictionary) later fill it from the
 * host's account map with a picture, a name, a tool tip and menu entries wired to the control
 * helper; disableAccountButton empties it again. eventFilter sets the title of the tool tips whose
 * parent is that button.
 */
#include "CvqRibbonButtonsManager.h"

#include "CvqImageUtilities.h"
#include "CvqRibbonControlUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonButton.h>
#include <qtitan/ToolTip.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace {

// The identifier the host's account dictionaries carry; it also tags the button so eventFilter can
// recognise its tool tip.
const QString kAccountIdentifier = QStringLiteral("ID_RIBBON_BUTTON_ACCOUNT");
const QString kAccountInfo = QStringLiteral("ID_RIBBON_ACCOUNT_INFO");
const QString kAccountInfoTitle = QStringLiteral("ID_RIBBON_ACCOUNT_INFO_TITLE");
// Keys of the account dictionary beyond those of the descriptions.
const QString kNameKey = QStringLiteral("name");
const QString kInitialsKey = QStringLiteral("initials");
const QString kAvatarKey = QStringLiteral("avatar");
// Side, in pixels, of the square pixmap the round picture is drawn into.
const int kPictureSize = 64;
// Added to the width of the widest entry title to give the account menu's minimum width.
const int kMenuExtraWidth = 50;

QPixmap accountPicture(const QVariantMap& account)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    // A transparent fill keeps the corners outside the clipped disc see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(pixmap.rect()));
    painter.setClipPath(disc);
    painter.fillRect(pixmap.rect(), QColor(QStringLiteral("#1c7dfb")));
    // An account with an avatar key gets the plain blue disc.
    if (account.contains(kAvatarKey))
        return pixmap;
    const QVariant initials = account.value(kInitialsKey);
    // An initials key that is present but empty selects the bundled profile image; a missing key
    // falls through and draws the empty text of an invalid variant, leaving the bare disc.
    if (initials.isValid() && initials.toString().isEmpty()) {
        const QPixmap profile = Quillmap::CvqImageUtilities::qtnPixmap(QStringLiteral("AccountProfile_2x"));
        // The offsets centre an image smaller than the picture, e.g. one 40 pixels wide is drawn
        // at x 12.
        if (!profile.isNull())
            painter.drawPixmap(std::abs(kPictureSize - profile.width()) / 2,
                               std::abs(kPictureSize - profile.height()) / 2, profile);
        return pixmap;
    }
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Arial"), 36, QFont::Normal, false));
    // The text rectangle spans pixels 0 to 63 on both axes, the whole picture.
    painter.drawText(QRect(QPoint(0, 0), QPoint(kPictureSize - 1, kPictureSize - 1)), Qt::AlignCenter,
                     initials.toString());
    return pixmap;
}

} // namespace

namespace Quillmap {

CvqRibbonButtonsManager::CvqRibbonButtonsManager(CvqRibbonBar* bar, QObject* parent)
    : QObject(parent)
    , m_ribbonBar(bar)
{
    // Without an application object no filter is installed, and eventFilter never titles the tool
    // tip.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    addAccountButton();
}

CvqRibbonButtonsManager::~CvqRibbonButtonsManager() = default;

void CvqRibbonButtonsManager::addAccountButton()
{
    if (!m_ribbonBar)
        return;
    auto* menu = new QMenu(m_ribbonBar);
    const QString text = tr("ID_RIBBON_BUTTON_ACCOUNT");
    // The text is set only so that the button the kit creates for this action can be found by it
    // below; it is cleared again afterwards.
    m_accountAction = m_ribbonBar->addAction(QIcon(), text, Qt::ToolButtonTextBesideIcon, menu);
    // The first RibbonButton with matching text is taken; if none matches, m_accountButton stays
    // null and every later update returns early.
    for (Qtitan::RibbonButton* button : m_ribbonBar->findChildren<Qtitan::RibbonButton*>()) {
        if (button->text() != text)
            continue;
        m_accountButton = button;
        button->setPopupMode(QToolButton::InstantPopup);
        button->setProperty(CRibbonControlHelper::propertyKeyIdentifier, kAccountIdentifier);
        m_buttons.append(button);
        break;
    }
    m_accountAction->setText(QString());
    // The size of every other menu's entries.
    CvqRibbonControlUtilities::setMenuFont(menu);
    menu->setStyleSheet(QStringLiteral("QMenu::item { height: 18px; }"));
    // The button starts empty and disabled until the host sends a dictionary with a name.
    disableAccountButton();
}

void CvqRibbonButtonsManager::disableAccountButton()
{
    if (!m_accountButton)
        return;
    if (m_accountAction) {
        // A signed-out button must not keep the last user's picture.
        m_accountAction->setIcon(QIcon());
        m_accountAction->setIconText(QString());
        m_accountAction->setToolTip(QString());
    }
    m_accountButton->setToolTip(QString());
    m_accountButton->setEnabled(false);
}

void CvqRibbonButtonsManager::updateButton(const QVariant& object)
{
    // Anything but a QVariantMap, a null variant included, is ignored.
    if (object.metaType().id() != QMetaType::QVariantMap)
        return;
    const QVariantMap dictionary = object.toMap();
    if (dictionary.value(identifierKey).toString() == kAccountIdentifier)
        updateAccountButton(dictionary);
}

void CvqRibbonButtonsManager::updateAccountButton(const QVariantMap& dictionary)
{
    if (dictionary.value(identifierKey).toString() != kAccountIdentifier)
        return;
    // The name key alone decides the signed-in state: a map without it disables the button,
    // whatever else it holds.
    if (!dictionary.contains(kNameKey)) {
        disableAccountButton();
        return;
    }
    QMenu* menu = m_accountAction ? m_accountAction->menu() : nullptr;
    // Rebuilding a visible menu would clear the entries of the open popup, so the whole update
    // waits until the menu is closed.
    if (!m_accountButton || !m_accountAction || !menu || menu->isVisible())
        return;

    QIcon icon;
    icon.addPixmap(accountPicture(dictionary), QIcon::Normal, QIcon::Off);
    m_accountAction->setIcon(icon);
    m_accountAction->setIconText(dictionary.value(kNameKey).toString());
    m_accountButton->setEnabled(true);
    m_accountButton->setToolTip(OvqRibbonControlUtilities::localizedStringWithId(kAccountInfo));
    m_accountButton->updateGeometry();
    // The kit lays the button out on the bar itself; resizing the bar to its
    // own size hint would undo the geometry the window gave it.
    if (QWidget* parent = m_accountButton->parentWidget(); parent && parent != m_ribbonBar.data())
        parent->adjustSize();

    if (dictionary.contains(menuKey)) {
        // Entries are rebuilt only when the dictionary has a menu key; otherwise the previous
        // entries stay.
        menu->clear();
        CRibbonControlHelper* bridge = m_ribbonBar ? m_ribbonBar->getRibbonControlHelper() : nullptr;
        const QFontMetrics metrics(menu->font());
        int widest = 0;
        for (const QVariant& value : dictionary.value(menuKey).toList()) {
            const QVariantMap entry = value.toMap();
            const QString title = entry.value(titleKey).toString();
            QAction* action = menu->addAction(title);
            // Identifier, action and tag are stored under the same property keys that
            // CvqRibbonControlUtilities::handleAction reads.
            action->setProperty(CRibbonControlHelper::propertyKeyIdentifier, entry.value(identifierKey).toString());
            action->setProperty(CRibbonControlHelper::propertyKeyAction, entry.value(actionKey).toString());
            action->setProperty(CRibbonControlHelper::propertyKeyActionTag, entry.value(tagKey).toInt());
            action->setEnabled(entry.value(enabledKey).toBool());
            action->setVisible(!entry.value(hiddenKey).toBool());
            if (bridge)
                connect(action, &QAction::triggered, bridge, qOverload<>(&CRibbonControlHelper::performAction));
            widest = std::max(widest, metrics.boundingRect(title).width());
        }
        // E.g. a widest title of 120 pixels gives a minimum width of 170.
        menu->setMinimumWidth(kMenuExtraWidth + widest);
    }
    if (m_ribbonBar)
        m_ribbonBar->updateLayout();
}

void CvqRibbonButtonsManager::updateAccountButton()
{
    if (!m_ribbonBar || !m_accountButton)
        return;
    // The button's own coordinates: its geometry is relative to its parent,
    // which need not be the bar.
    const QPoint local = m_accountButton->mapFromGlobal(QCursor::pos());
    if (m_accountButton->rect().contains(local)) {
        // A synthetic enter event with local position 0,0 and the button's top-left corner as
        // global position lets the button update its hover state without real mouse movement.
        QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), m_accountButton->mapToGlobal(QPointF(0, 0)));
        QCoreApplication::sendEvent(m_accountButton, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_accountButton, &leave);
    }
}

QList<Qtitan::RibbonButton*> CvqRibbonButtonsManager::buttons() const
{
    QList<Qtitan::RibbonButton*> result;
    // QPointer entries of deleted buttons read null and are left out.
    for (const QPointer<Qtitan::RibbonButton>& button : m_buttons)
        if (button)
            result.append(button);
    return result;
}

bool CvqRibbonButtonsManager::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes through here; only tool tips are inspected, and
    // nothing is consumed.
    if (auto* tip = qobject_cast<Qtitan::ToolTip*>(watched)) {
        auto* button = qobject_cast<Qtitan::RibbonButton*>(tip->parent());
        // The title is set on every event such a tool tip receives while its parent is the account
        // button.
        if (button && button->property(CRibbonControlHelper::propertyKeyIdentifier).toString() == kAccountIdentifier)
            tip->setTitle(OvqRibbonControlUtilities::localizedStringWithId(kAccountInfoTitle));
    }
    // QObject's default returns false, so the event always goes on to its target.
    return QObject::eventFilter(watched, event);
}

} // namespace Quillmap
