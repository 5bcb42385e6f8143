// The vocabulary the ribbon and its host share: description keys and type
// values, reply keys of the host's blocks, identifiers, dynamic-property names
// (static members of CRibbonControlHelper), gallery item data roles and a few
// framework-wide values. Every constant is an exported, unmangled symbol so
// the host links the very same values. Comparisons are exact and
// case-sensitive everywhere.
//
// Forms: "fixed" strings are const QString; "variables" are QString that
// nothing assigns to; 8-bit strings are const char*; the twelve *_VALUE
// strings without a fixed value are made from their *_CVALUE twins when the
// library is loaded.
#pragma once

#include "ribbondeck_export.h"

#include <QString>

extern "C" {

// Reply keys of the dictionaries the host's blocks return.
RIBBONDECK_EXPORT extern const QString QtitanRibbonMenuItemEnabledKey;
RIBBONDECK_EXPORT extern const QString QtitanRibbonMenuItemHiddenKey;
RIBBONDECK_EXPORT extern const QString QtitanRibbonMenuItemTitleKey;
RIBBONDECK_EXPORT extern const QString QtitanRibbonMenuItemCheckedKey;
RIBBONDECK_EXPORT extern const QString QtitanRibbonMenuItemsKey;

// Description keys (string variables).
#define X(name, text) RIBBONDECK_EXPORT extern QString name;
#include "ribbondeck/RibbonDescriptionKeys.def"
#undef X

// Type values and image types with a fixed value.
RIBBONDECK_EXPORT extern const QString CONTROL_VALUE;
RIBBONDECK_EXPORT extern const QString GALLERY_VALUE;
RIBBONDECK_EXPORT extern const QString GALLERY_GROUP_VALUE;
RIBBONDECK_EXPORT extern const QString GALLERY_GROUP_MAP_VALUE;
RIBBONDECK_EXPORT extern const QString GALLERY_POPUP_VALUE;
RIBBONDECK_EXPORT extern const QString GALLERY_ITEMS_ACTION_VALUE;
RIBBONDECK_EXPORT extern const QString GALLERY_ITEMS_PREVIEW_VALUE;
RIBBONDECK_EXPORT extern const QString DYNAMIC_MENU_ITEM_VALUE;
RIBBONDECK_EXPORT extern const QString ICO_VALUE;
RIBBONDECK_EXPORT extern const QString PNG_VALUE;

// Identifier constants (fixed strings).
#define X(name, text) RIBBONDECK_EXPORT extern const QString name;
#include "ribbondeck/RibbonIdentifiers.def"
#undef X

// 8-bit strings with a string twin made at load.
RIBBONDECK_EXPORT extern const char* DYNAMIC_MENU_CVALUE;
RIBBONDECK_EXPORT extern const char* DYNAMIC_MENU_ITEM_START_CVALUE;
RIBBONDECK_EXPORT extern const char* DYNAMIC_MENU_ITEM_END_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_ITEM_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_TAG_VIEW_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_ICON_VIEW_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_TIME_VIEW_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_TIME_VIEW_TOPICS_ON_START_CVALUE;
RIBBONDECK_EXPORT extern const char* SEPARATOR_1_CVALUE;
RIBBONDECK_EXPORT extern const char* SEPARATOR_2_CVALUE;
RIBBONDECK_EXPORT extern const char* SMALL_BUTTON_CVALUE;
RIBBONDECK_EXPORT extern QString DYNAMIC_MENU_VALUE;
RIBBONDECK_EXPORT extern QString DYNAMIC_MENU_ITEM_START_VALUE;
RIBBONDECK_EXPORT extern QString DYNAMIC_MENU_ITEM_END_VALUE;
RIBBONDECK_EXPORT extern QString ID_RIBBON_FONT_ITEM_VALUE;
RIBBONDECK_EXPORT extern QString ID_RIBBON_TAG_VIEW_VALUE;
RIBBONDECK_EXPORT extern QString ID_RIBBON_ICON_VIEW_VALUE;
RIBBONDECK_EXPORT extern QString ID_RIBBON_TIME_VIEW_VALUE;
RIBBONDECK_EXPORT extern QString ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_VALUE;
RIBBONDECK_EXPORT extern QString ID_RIBBON_TIME_VIEW_TOPICS_ON_START_VALUE;
RIBBONDECK_EXPORT extern QString SEPARATOR_1_VALUE;
RIBBONDECK_EXPORT extern QString SEPARATOR_2_VALUE;
RIBBONDECK_EXPORT extern QString SMALL_BUTTON_VALUE;

// 8-bit strings whose twins are fixed identifier constants above.
RIBBONDECK_EXPORT extern const char* ID_RIBBON_BUTTON_ICON_MARKERS_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_BUTTON_TEXT_MARKERS_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_GROUP_ITEM_PRIORITY_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_GROUP_ITEM_PROGRESS_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_ICON_VIEW_CMB_ICONS_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_TAG_VIEW_CMB_TAGS_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_BUTTON_ICON_VIEW_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_BUTTON_TAG_VIEW_CVALUE;
// 8-bit strings without a twin.
RIBBONDECK_EXPORT extern const char* ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_GROUP_ITEM_FILTER_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_SHARE_MENU_CVALUE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_GALLERY_THEMES_CVALUE;

// Font control identifiers.
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_BOLD;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_COLOR;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_DECREASE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_INCREASE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_ITALIC;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_BTN_UNDERLINE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT;
RIBBONDECK_EXPORT extern const char* ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT;
RIBBONDECK_EXPORT extern QString ID_RIBBON_FONT_MENU_ALIGNMENT;

// Icon resource names of the font control.
#define X(name, text) RIBBONDECK_EXPORT extern const char* name;
#include "ribbondeck/RibbonIconNames.def"
#undef X
RIBBONDECK_EXPORT extern QString insert_tags_16_File;
RIBBONDECK_EXPORT extern QString insert_tags_32_File;

// Other exported values.
RIBBONDECK_EXPORT extern QString bundleIdentifier;
RIBBONDECK_EXPORT extern const char* objNameRibbonRenameDialog;
RIBBONDECK_EXPORT extern const char* objNameRibbonCustomizeDialog;
RIBBONDECK_EXPORT extern const char* objNameLineEditName;
RIBBONDECK_EXPORT extern const char* ID_STICKY_NOTE_COLOR_GALLERY;
RIBBONDECK_EXPORT extern const char RibbonDeckVersionString[];
RIBBONDECK_EXPORT extern const double RibbonDeckVersionNumber;

// Height of menu items in pixels; the parser rewrites it from the root
// description each time it builds a ribbon.
RIBBONDECK_EXPORT extern int s_menuItemHeight;

} // extern "C"

// Data roles of gallery items (fixed numbers, not offsets from Qt::UserRole).
enum GalleryItemRole {
    galleryItemRoleAction = 777,
    galleryItemRoleTag = 778,
    galleryItemRoleTitle = 779,
    galleryItemRoleGroupTag = 780,
};
