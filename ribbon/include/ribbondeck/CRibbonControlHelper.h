// The command bridge of one ribbon window: turns triggered actions, chosen
// gallery items and font-control values into calls of the host's blocks,
// gives the keyboard focus back to the map view, rebuilds dynamic menus from
// the host's arrays each time they open, has menus validated by the host
// before they show, and refreshes the task resources list. It owns the
// window's description parser and task resources adapter.
//
// Every slot finds its object through the signal's sender and does nothing
// once the controller is gone (after clearData()).
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <functional>
#include <memory>

class CTaskResourcesAdapter;
namespace Qtitan {
class RibbonGalleryItem;
}
class QtitanRibbonDataParser;
class QtitanRibbonViewController;

class RIBBONDECK_EXPORT CRibbonControlHelper : public QObject {
    Q_OBJECT
public:
    // Names of the dynamic properties every ribbon object carries.
    static const char* propertyKeyAction;
    static const char* propertyKeyActionTag;
    static const char* propertyKeyActionTitle;
    static const char* propertyKeyActionTitleUnchecked;
    static const char* propertyKeyMenuAction;
    static const char* propertyKeyIdentifier;
    static const char* propertyKeyParentTag;
    static const char* propertyKeyIconForAppearance;
    static const char* propertyKeyString;
    static const char* propertyKeyUserData;
    static const char* propertyKeyType;
    static const char* propertyKeyRepresentedObject;
    static const char* propertyKeyModeData;
    static const char* propertyKeyControlGallery;

    CRibbonControlHelper(QtitanRibbonViewController* viewController,
                         const std::function<bool(const QString&, const QString&)>& hasResource,
                         const std::function<bool(int)>& onResourceClicked, const std::function<int()>& resourceCount);
    ~CRibbonControlHelper() override;

    // Forgets the controller and releases the parser; every slot is inert afterwards.
    void clearData();
    void fillToolbarWithData();
    QSharedPointer<CTaskResourcesAdapter> getResourcesAdapter();
    QtitanRibbonDataParser* parser() const;
    QtitanRibbonViewController* viewController() const;

    // Gives the keyboard focus back to the host's map view when one of the
    // ribbon's own widgets holds it.
    void parentWindowBecomeFirstResponder();
    bool isParentWindowKey();
    bool isFullScreenWindow() const;
    // Reports a value of the font control: the sender's "UserData".
    void sendDataToHandler(const QString& text, QObject* sender);

public Q_SLOTS:
    void performAction();
    // A chosen gallery item: the host gets its roles 777 to 780 and no object.
    void performAction(Qtitan::RibbonGalleryItem* item);
    void fillMenu();
    void validateMenuItem();
    void validateControls();
    void resetResourcesData();

private:
    // Every command the host gets passes here: what the ribbon has open for
    // the choice (a minimised ribbon's page popup) closes.
    void commandSent();

    QPointer<QtitanRibbonViewController> m_viewController;
    std::unique_ptr<QtitanRibbonDataParser> m_parser;
    QSharedPointer<CTaskResourcesAdapter> m_resourcesAdapter;
};
