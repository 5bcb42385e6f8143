/*
 * Pins the exact texts and numbers of the ribbon's shared vocabulary, so that renaming a key,
 * identifier or role breaks a test. QString constants are compared as strings against UTF-8
 * literals, and 8-bit constants are compared as C strings. The load-time QString twins must equal
 * their 8-bit counterparts. The CRibbonControlHelper property names, the gallery item roles and
 * the initial menu item height are checked last.
 */
#include <gtest/gtest.h>

#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <utility>

namespace {

TEST(RibbonDataVocabulary, ConstantsCarryTheirExactTexts)
{
    // Several texts differ from their names. For example, SEPARATOR_2_VALUE is "-",
    // ID_RIBBON_TIME_VIEW_VALUE drops the _VALUE suffix, and
    // ID_RIBBON_MENU_ITEM_TOPIC_SAVE_IMAGE_VALUE keeps it in its text.
    const std::pair<QString, const char*> rows[] = {
        {QtitanRibbonMenuItemEnabledKey, "menuItemEnabledKey"},
        {QtitanRibbonMenuItemHiddenKey, "menuItemHiddenKey"},
        {QtitanRibbonMenuItemTitleKey, "menuItemTitleKey"},
        {QtitanRibbonMenuItemCheckedKey, "menuItemCheckedKey"},
        {QtitanRibbonMenuItemsKey, "menuItemsKey"},
        {pagesKey, "Pages"},
        {menuItemHeightKey, "menuItemHeight"},
        {groupItemsKey, "GroupItems"},
        {notUsedKey, "NOT USED"},
        {appearenceModeLightKey, "appearenceModeLight"},
        {galleryItemHeightKey, "galleryItemHeight"},
        {stateIcon32Key, "stateIcon32"},
        {CONTROL_VALUE, "CONTROL"},
        {GALLERY_GROUP_MAP_VALUE, "GALLERY_GROUP_MAP"},
        {DYNAMIC_MENU_ITEM_VALUE, "DYNAMIC_MENU_ITEM"},
        {ICO_VALUE, "ico"},
        {PNG_VALUE, "png"},
        {SEPARATOR_1_VALUE, "SEPARATOR"},
        {SEPARATOR_2_VALUE, "-"},
        {SMALL_BUTTON_VALUE, "SMALL_BUTTON"},
        {DYNAMIC_MENU_VALUE, "DYNAMIC_MENU"},
        {ID_RIBBON_TIME_VIEW_VALUE, "ID_RIBBON_TIME_VIEW"},
        {ID_RIBBON_BUTTON_COPY_VALUE, "ID_RIBBON_BUTTON_COPY"},
        {ID_RIBBON_MENU_ITEM_TOPIC_SAVE_IMAGE_VALUE, "ID_RIBBON_MENU_ITEM_TOPIC_SAVE_IMAGE_VALUE"},
        {ID_SHARE, "ID_SHARE"},
        {IDR_POPUP_COEDIT, "IDR_POPUP_COEDIT"},
        {ID_RIBBON_BUTTON_ICON_MARKERS_VALUE, "ID_RIBBON_BUTTON_ICON_MARKERS"},
        {ID_RIBBON_FONT_MENU_ALIGNMENT, "ID_RIBBON_FONT_MENU_ALIGNMENT"},
        {bundleIdentifier, "com.tarnwick.quillmap.RibbonDeck"},
        {insert_tags_32_File, "insert_tags_32"},
    };
    // Each literal goes through fromUtf8, so the comparison is QString content equality, and a
    // failure prints the expected literal as context.
    for (const auto& [constant, text] : rows)
        EXPECT_EQ(constant, QString::fromUtf8(text)) << text;

    // These constants are const char*, so they need a string comparison. EXPECT_EQ on them would
    // compare pointer addresses and could fail even when the texts match.
    const std::pair<const char*, const char*> eightBit[] = {
        {ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY, "ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY"},
        {ID_STICKY_NOTE_COLOR_GALLERY, "ID_STICKY_NOTE_COLOR_GALLERY"},
        {objNameRibbonRenameDialog, "RibbonRenameDialog"},
        {objNameLineEditName, "lineEditName"},
        {bold16_File, "bold16"},
        {darkmode_textunder32_File, "darkmode_textunder32"},
        {ID_RIBBON_GALLERY_THEMES_CVALUE, "ID_RIBBON_GALLERY_THEMES"},
    };
    for (const auto& [constant, text] : eightBit)
        EXPECT_STREQ(constant, text);
    // The comparison is byte for byte, so the double space and the trailing newline are part of
    // what is pinned.
    EXPECT_STREQ(RibbonDeckVersionString, "@(#)PROGRAM:RibbonDeck  PROJECT:RibbonDeck-2.0.0\n");
    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place rather than demanding
    // exact equality.
    EXPECT_DOUBLE_EQ(RibbonDeckVersionNumber, 2.0);
}

TEST(RibbonDataVocabulary, LoadTimeTwinsEqualTheirEightBitTexts)
{
    // Each QString *_VALUE is paired with the 8-bit *_CVALUE of the same name. This way the two
    // forms cannot drift apart even if both texts change together.
    const std::pair<QString, const char*> twins[] = {
        {DYNAMIC_MENU_VALUE, DYNAMIC_MENU_CVALUE},
        {DYNAMIC_MENU_ITEM_START_VALUE, DYNAMIC_MENU_ITEM_START_CVALUE},
        {DYNAMIC_MENU_ITEM_END_VALUE, DYNAMIC_MENU_ITEM_END_CVALUE},
        {ID_RIBBON_FONT_ITEM_VALUE, ID_RIBBON_FONT_ITEM_CVALUE},
        {ID_RIBBON_TAG_VIEW_VALUE, ID_RIBBON_TAG_VIEW_CVALUE},
        {ID_RIBBON_ICON_VIEW_VALUE, ID_RIBBON_ICON_VIEW_CVALUE},
        {ID_RIBBON_TIME_VIEW_VALUE, ID_RIBBON_TIME_VIEW_CVALUE},
        {ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_VALUE, ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_CVALUE},
        {ID_RIBBON_TIME_VIEW_TOPICS_ON_START_VALUE, ID_RIBBON_TIME_VIEW_TOPICS_ON_START_CVALUE},
        {SEPARATOR_1_VALUE, SEPARATOR_1_CVALUE},
        {SEPARATOR_2_VALUE, SEPARATOR_2_CVALUE},
        {SMALL_BUTTON_VALUE, SMALL_BUTTON_CVALUE},
        {ID_RIBBON_BUTTON_TEXT_MARKERS_VALUE, ID_RIBBON_BUTTON_TEXT_MARKERS_CVALUE},
        {ID_RIBBON_TAG_VIEW_CMB_TAGS_VALUE, ID_RIBBON_TAG_VIEW_CMB_TAGS_CVALUE},
        {ID_RIBBON_BUTTON_TAG_VIEW_VALUE, ID_RIBBON_BUTTON_TAG_VIEW_CVALUE},
    };
    for (const auto& [twin, text] : twins)
        EXPECT_EQ(twin, QString::fromUtf8(text)) << text;
}

TEST(RibbonDataVocabulary, PropertyNamesRolesAndMenuItemHeight)
{
    // Property names are checked as C strings with EXPECT_STREQ, for the same
    // pointer-versus-content reason as the 8-bit table above.
    const std::pair<const char*, const char*> properties[] = {
        {CRibbonControlHelper::propertyKeyAction, "Action"},
        {CRibbonControlHelper::propertyKeyActionTag, "ActionTag"},
        {CRibbonControlHelper::propertyKeyActionTitle, "ActionTitle"},
        {CRibbonControlHelper::propertyKeyActionTitleUnchecked, "ActionTitleUnchecked"},
        {CRibbonControlHelper::propertyKeyMenuAction, "MenuAction"},
        {CRibbonControlHelper::propertyKeyIdentifier, "Identifier"},
        {CRibbonControlHelper::propertyKeyParentTag, "ParentTag"},
        {CRibbonControlHelper::propertyKeyIconForAppearance, "IconForAppearance"},
        {CRibbonControlHelper::propertyKeyString, "String"},
        {CRibbonControlHelper::propertyKeyUserData, "UserData"},
        {CRibbonControlHelper::propertyKeyType, "Type"},
        {CRibbonControlHelper::propertyKeyRepresentedObject, "RepresentedObject"},
        {CRibbonControlHelper::propertyKeyModeData, "ModeData"},
        {CRibbonControlHelper::propertyKeyControlGallery, "ControlGallery"},
    };
    for (const auto& [name, text] : properties)
        EXPECT_STREQ(name, text);
    // The four gallery item roles are pinned to the consecutive numbers 777 through 780, in this
    // order.
    EXPECT_EQ(galleryItemRoleAction, 777);
    EXPECT_EQ(galleryItemRoleTag, 778);
    EXPECT_EQ(galleryItemRoleTitle, 779);
    EXPECT_EQ(galleryItemRoleGroupTag, 780);
    // This reads a variable whose value is tied to ribbon construction, so the check depends on
    // test order within the process.
    EXPECT_EQ(s_menuItemHeight, 20) << "before any ribbon has been built";
}

} // namespace
