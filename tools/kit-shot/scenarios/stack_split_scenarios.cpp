// StackView and SplitView scenarios: a stack three pages deep showing its top
// page, a horizontal split view with a hovered handle, and a vertical one
// with a focused handle and a disabled one beside it.

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/basicinput/button.h"
#include "kit/collections/split_view.h"
#include "kit/collections/split_view_handle.h"
#include "kit/collections/stack_view.h"
#include "kit/layout/card.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::collections::SplitView;
using fluent::collections::StackView;
using fluent::layout::Card;
using fluent::textfields::Label;

namespace {

// Builds a Card with a title label above a word-wrapped body label. The trailing stretch keeps
// both labels at the top when the pane is taller than its text.
QWidget* cardPane(const QString& title, const QString& text) {
    auto* card = new Card;
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(new Label(title));
    auto* body = new Label(text);
    body->setTextColorRole(2);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch(1);
    return card;
}

// Adds two panes, plus a third only when details is true, and derives each pane's third constraint
// argument from the length along the split axis. For example, horizontal at 560 x 200 gives along
// = 560, so pane 0 gets 140 (560/4), pane 1 gets 186 (560/3) and pane 2 gets 140. With details
// false at 300 wide, pane 0 gets 150 (300/2) instead.
SplitView* makeSplit(Qt::Orientation orientation, const QSize& size, bool details = true) {
    auto* split = new SplitView;
    split->setOrientation(orientation);
    split->addPane(cardPane(QStringLiteral("Sources"), QStringLiteral("Camera 1, screen capture")));
    split->addPane(cardPane(QStringLiteral("Preview"), QStringLiteral("The main canvas")));
    if (details) split->addPane(cardPane(QStringLiteral("Details"), QStringLiteral("1920 x 1080, 60 fps")));
    // Width is the length along a horizontal split; height is the length along a vertical one.
    const int along = orientation == Qt::Horizontal ? size.width() : size.height();
    split->setPaneConstraints(0, 60, details ? along / 4 : along / 2, 400);
    split->setPaneConstraints(1, 60, along / 3, 2000);
    if (details) split->setPaneConstraints(2, 60, along / 4, 2000);
    // The fixed size is the same size the constraint values above were computed from.
    split->setFixedSize(size);
    return split;
}

}  // namespace

// Three pages are pushed one after another, and the third is the one on top.
KIT_SHOT_SCENARIO(stackViewPages, "stack-view/pages", "StackView: three pages deep, the top page shown") {
    auto* stack = new StackView;
    // With transitions off, each push takes effect at once, so the grab shows the top page and not
    // a page caught mid-transition.
    stack->setTransitionAnimationEnabled(false);
    stack->setInitialItem(cardPane(QStringLiteral("Output"), QStringLiteral("The first page")));
    stack->push(cardPane(QStringLiteral("Recording"), QStringLiteral("The second page")));
    // The top page is a plain widget that holds a card and, under it, a left-aligned Back button.
    auto* top = new QWidget;
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cardPane(QStringLiteral("Naming rules"),
                               QStringLiteral("The third page, on top. Backspace goes back to Recording.")));
    layout->addWidget(new Button(QStringLiteral("Back")), 0, Qt::AlignLeft);
    stack->push(top);
    stack->setFixedSize(420, 200);
    return stack;
}

KIT_SHOT_SCENARIO(splitViewHorizontal, "split-view/horizontal",
                  "SplitView: three panes side by side, the first handle focused, the pointer over the second") {
    // 560 wide with three panes: the constraint values are 140, 186 and 140.
    SplitView* split = makeSplit(Qt::Horizontal, QSize(560, 200));
    // A zero-delay single shot runs only once the event loop turns, after the split has been shown
    // and laid out, so handleRect(1) returns real geometry. Because split is the context object,
    // Qt drops the call if split is destroyed first.
    QTimer::singleShot(0, split, [split] {
        const QPoint p = split->handleRect(1).center();
        // A move with no buttons down is a hover. It lands on the centre of handle index 1, the
        // second handle, and carries the matching global position.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), split->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(split, &move);
    });
    return split;
}

KIT_SHOT_SCENARIO(splitViewVertical, "split-view/vertical",
                  "SplitView: vertical with the second handle focused, beside a disabled split view") {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Vertical at 260 x 320 gives along = 320, so the panes get 80, 106 and 80.
    SplitView* split = makeSplit(Qt::Vertical, QSize(260, 320));
    layout->addWidget(split);
    // The disabled comparison is horizontal with only two panes: along = 300, so pane 0 gets 150
    // and pane 1 gets 100.
    SplitView* disabled = makeSplit(Qt::Horizontal, QSize(300, 320), false);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    // Deferred to the event loop like the hover above, so the handles already exist and the window
    // is shown. The loop looks only at direct children and picks the handle whose index is 1. It
    // activates the window first so that the handle can take focus.
    QTimer::singleShot(0, split, [split] {
        for (QObject* child : split->children())
            if (auto* handle = dynamic_cast<fluent::collections::detail::SplitViewHandle*>(child);
                handle && handle->handleIndex() == 1) {
                split->window()->activateWindow();
                handle->setFocus();
            }
    });
    return row;
}
