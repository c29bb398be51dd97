// ProgressBar and ProgressRing scenarios: determinate values, the still
// indeterminate states (paused, error), disabled, and the three ring sizes.

#include <QGridLayout>
#include <QWidget>

#include "kit/status_info/progress_bar.h"
#include "kit/status_info/progress_ring.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::status_info::ProgressBar;
using fluent::status_info::ProgressRing;
using RingSize = ProgressRing::ProgressRingSize;
using RingStatus = ProgressRing::ProgressRingStatus;
using fluent::textfields::Label;

namespace {

// Places each label and widget pair side by side, with `columns` pairs per grid row. Each pair
// takes two grid columns, so with columns 2, item i = 3 goes to row 1, label in column 2 and
// widget in column 3. An empty list returns an empty host.
QWidget* labelledColumn(const QList<QPair<QString, QWidget*>>& rows, int columns = 1) {
    auto* host = new QWidget;
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(4);
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i / columns, c = (i % columns) * 2;
        layout->addWidget(new Label(rows[i].first), r, c);
        layout->addWidget(rows[i].second, r, c + 1);
    }
    return host;
}

// Sets the value before the indeterminate flag. The indeterminate bars here are all built with
// value 0.
ProgressBar* makeBar(double value, bool indeterminate = false) {
    auto* bar = new ProgressBar;
    bar->setValue(value);
    bar->setIsIndeterminate(indeterminate);
    return bar;
}

// Every ring is made active here, so the inactive case has to clear the flag afterwards. The
// status defaults to Running.
ProgressRing* makeRing(int value, bool indeterminate, RingStatus status = RingStatus::Running) {
    auto* ring = new ProgressRing;
    ring->setIsIndeterminate(indeterminate);
    ring->setValue(value);
    ring->setStatus(status);
    ring->setIsActive(true);
    return ring;
}

}  // namespace

KIT_SHOT_SCENARIO(progressBarStates, "progress-bar/states",
                  "ProgressBar: empty, 0.1, 35, 100, paused and error (determinate and indeterminate), disabled, "
                  "no rail, thick") {
    // The paused and error bars use the same value, 60, so only the state setter differs between
    // them. Their indeterminate twins repeat the setters on bars with value 0.
    ProgressBar* paused = makeBar(60);
    paused->setShowPaused(true);
    ProgressBar* error = makeBar(60);
    error->setShowError(true);
    ProgressBar* pausedIndeterminate = makeBar(0, true);
    pausedIndeterminate->setShowPaused(true);
    ProgressBar* errorIndeterminate = makeBar(0, true);
    errorIndeterminate->setShowError(true);
    ProgressBar* disabled = makeBar(45);
    disabled->setEnabled(false);
    ProgressBar* noRail = makeBar(70);
    noRail->setRailVisible(false);
    ProgressBar* thick = makeBar(50);
    // A track thickness of 8 sets this bar against the default bars above it.
    thick->setTrackThickness(8);
    // The label text on each row names the case, and the list order gives the top-to-bottom order.
    return labelledColumn({{"0", makeBar(0)},
                           {"0.1", makeBar(0.1)},
                           {"35", makeBar(35)},
                           {"100", makeBar(100)},
                           {"paused 60", paused},
                           {"error 60", error},
                           {"indeterminate paused", pausedIndeterminate},
                           {"indeterminate error", errorIndeterminate},
                           {"disabled 45", disabled},
                           {"no rail 70", noRail},
                           {"thickness 8", thick}});
}

KIT_SHOT_SCENARIO(progressRingStates, "progress-ring/states",
                  "ProgressRing: determinate 25/60/100 with track, indeterminate running/paused/error, disabled, "
                  "inactive with track, sizes small/medium/large") {
    ProgressRing* quarter = makeRing(25, false);
    // Only some rings show the track, through setBackgroundVisible. The plain 100 and the
    // indeterminate rings keep the default.
    quarter->setBackgroundVisible(true);
    ProgressRing* sixty = makeRing(60, false);
    sixty->setBackgroundVisible(true);
    ProgressRing* disabled = makeRing(40, false);
    disabled->setBackgroundVisible(true);
    disabled->setEnabled(false);
    ProgressRing* inactive = makeRing(0, true);
    // Clears the active flag that makeRing set, so this ring shows the inactive state with its
    // track.
    inactive->setIsActive(false);
    inactive->setBackgroundVisible(true);
    // The small ring is indeterminate with value 0, while the large ring is determinate at 70 with
    // its track.
    ProgressRing* small = makeRing(0, true);
    small->setRingSize(RingSize::Small);
    ProgressRing* large = makeRing(70, false);
    large->setRingSize(RingSize::Large);
    large->setBackgroundVisible(true);
    // With columns 2 the ten rings fill five grid rows of two label and ring pairs.
    return labelledColumn({{"25", quarter},
                           {"60", sixty},
                           {"100", makeRing(100, false)},
                           {"running", makeRing(0, true)},
                           {"paused", makeRing(0, true, RingStatus::Paused)},
                           {"error", makeRing(0, true, RingStatus::Error)},
                           {"disabled 40", disabled},
                           {"inactive", inactive},
                           {"small", small},
                           {"large 70", large}},
                          2);
}
