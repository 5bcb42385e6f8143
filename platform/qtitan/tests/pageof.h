// A page whose group factory makes groups of the test's own class, as an
// application's page class does.
#pragma once

#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"

namespace ribbontest {

template <class Group>
class PageOf : public Qtitan::RibbonPage {
public:
    using Qtitan::RibbonPage::RibbonPage;
    Qtitan::RibbonGroup* insertGroup(int index, const QString& title) override
    {
        auto* group = new Group(static_cast<QWidget*>(nullptr));
        group->setTitle(title);
        Qtitan::RibbonPage::insertGroup(index, group);
        return group;
    }
};

} // namespace ribbontest
