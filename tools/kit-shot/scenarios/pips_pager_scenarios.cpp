// PipsPager scenarios: a plain row, a long row with buttons and a sliding
// window, a vertical column, and a disabled pager.

#include <QHBoxLayout>
#include <QWidget>

#include "kit/scrolling/pips_pager.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::scrolling::PipsPager;
using Visibility = PipsPager::PipsPagerButtonVisibility;

namespace {

// Selection animation is off so the selected pip is drawn at its final place. The page count is
// set before the selected index so the index refers to an existing page: index 1 of 5 is the
// second pip.
PipsPager* makePager(int pages, int selected) {
    auto* pager = new PipsPager;
    pager->setSelectionAnimationEnabled(false);
    pager->setNumberOfPages(pages);
    pager->setSelectedPageIndex(selected);
    return pager;
}

}  // namespace

KIT_SHOT_SCENARIO(pipsPagerPlain, "pips-pager/plain", "PipsPager: five pages, the second selected, no buttons") {
    return makePager(5, 1);
}

KIT_SHOT_SCENARIO(pipsPagerButtons, "pips-pager/buttons",
                  "PipsPager: twenty pages, page 11 selected in a sliding window, both buttons") {
    // Index 10 is page 11, since indices start at 0. With twenty pages it sits in the middle,
    // where the window has to slide.
    PipsPager* pager = makePager(20, 10);
    pager->setPreviousButtonVisibility(Visibility::Visible);
    pager->setNextButtonVisibility(Visibility::Visible);
    return pager;
}

KIT_SHOT_SCENARIO(pipsPagerVertical, "pips-pager/vertical",
                  "PipsPager: vertical on its last page (no next button), beside a disabled pager") {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Index 6 of 7 is the last page, which is why the description expects no next button even
    // though its visibility is set Visible below.
    PipsPager* vertical = makePager(7, 6);
    vertical->setOrientation(Qt::Vertical);
    vertical->setPreviousButtonVisibility(Visibility::Visible);
    vertical->setNextButtonVisibility(Visibility::Visible);
    layout->addWidget(vertical);
    PipsPager* disabled = makePager(5, 2);
    disabled->setPreviousButtonVisibility(Visibility::Visible);
    disabled->setNextButtonVisibility(Visibility::Visible);
    disabled->setEnabled(false);
    // AlignTop keeps the disabled pager at the top of the row instead of centred beside the taller
    // vertical pager.
    layout->addWidget(disabled, 0, Qt::AlignTop);
    return row;
}
