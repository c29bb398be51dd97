// FlipView and DrawerView scenarios: a horizontal flip view hovered so its
// chevrons show, a vertical one, and a window with an open left drawer over
// its smoke, and a bottom drawer without smoke.

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/button.h"
#include "kit/collections/drawer_view.h"
#include "kit/collections/flip_view.h"
#include "kit/textfields/label.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::Button;
using fluent::collections::DrawerView;
using fluent::collections::FlipView;
using fluent::textfields::Label;

namespace {

// A picture-like page: a two-colour gradient with a caption.
class SamplePage : public QWidget {
public:
    // Draws a diagonal gradient from the top-left to the bottom-right corner across the whole
    // page, with the caption centred in white at 20 px.
    SamplePage(QString caption, QColor from, QColor to) : m_caption(std::move(caption)), m_from(from), m_to(to) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The gradient is built from the current rect on every paint, so it always spans the page
        // at whatever size the flip view gives it.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, m_from);
        gradient.setColorAt(1, m_to);
        painter.fillRect(rect(), gradient);
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_caption);
    }

private:
    QString m_caption;
    QColor m_from;
    QColor m_to;
};

// Adds four gradient pages and then selects the requested one. The view is fixed to its size hint
// after the pages are added, so the hint is measured with all four pages in place.
FlipView* makeFlip(Qt::Orientation orientation, int current) {
    auto* view = new FlipView;
    view->setOrientation(orientation);
    view->addPage(new SamplePage(QStringLiteral("Main stage"), QColor(0x3a, 0x6e, 0xa5), QColor(0x1f, 0x3b, 0x5c)));
    view->addPage(new SamplePage(QStringLiteral("Camera 2"), QColor(0xc0, 0x6c, 0x3c), QColor(0x6a, 0x2f, 0x1a)));
    view->addPage(new SamplePage(QStringLiteral("Screen"), QColor(0x4a, 0x8a, 0x5a), QColor(0x1f, 0x4a, 0x2c)));
    view->addPage(new SamplePage(QStringLiteral("Media"), QColor(0x7a, 0x5a, 0xa8), QColor(0x38, 0x24, 0x5a)));
    view->setCurrentIndex(current);
    view->setFixedSize(view->sizeHint());
    return view;
}

// Deferred until the widget is shown. It then sends an Enter event followed by a buttonless
// MouseMove at the same local point, with the global position mapped from it, so the widget sees
// the pointer arrive and rest there.
void hoverSoon(QWidget* widget, QPoint pos) {
    QTimer::singleShot(0, widget, [widget, pos] {
        // Enter comes first so the widget treats the pointer as inside before the move positions
        // it.
        QEnterEvent enter(pos, pos, widget->mapToGlobal(QPointF(pos)));
        QApplication::sendEvent(widget, &enter);
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    });
}

// A fixed-size page with a 24 px margin holding a title, a secondary-coloured hint and a
// left-aligned button. The trailing stretch keeps them packed at the top, and the drawers open
// over this page.
QWidget* sampleWindow(const QSize& size) {
    auto* w = new QWidget;
    w->setFixedSize(size);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(new Label(QStringLiteral("Recordings")));
    auto* hint = new Label(QStringLiteral("Segments are renamed when the recording stops."));
    hint->setTextColorRole(2);
    layout->addWidget(hint);
    layout->addWidget(new Button(QStringLiteral("Open folder")), 0, Qt::AlignLeft);
    layout->addStretch(1);
    return w;
}

// Content handed to a drawer: a title, a wrapping secondary-coloured sentence and a Settings
// button, stretched to the top with a 20 px margin.
QWidget* drawerContent(const QString& title) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(new Label(title));
    auto* text = new Label(QStringLiteral("Choose what the drawer shows."));
    text->setTextColorRole(2);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(new Button(QStringLiteral("Settings")), 0, Qt::AlignLeft);
    layout->addStretch(1);
    return content;
}

}  // namespace

KIT_SHOT_SCENARIO(flipViewHorizontal, "flip-view/horizontal",
                  "FlipView: second of four pages, hovered over the next chevron, dots at the bottom") {
    FlipView* view = makeFlip(Qt::Horizontal, 1);
    // The point is taken right away, from the next-button rect of the view already fixed to its
    // size hint. The deferred hover then lands on that chevron.
    hoverSoon(view, view->nextButtonRect().center());
    return view;
}

KIT_SHOT_SCENARIO(flipViewVertical, "flip-view/vertical",
                  "FlipView: vertical on its first page (no previous chevron), dots along the right edge") {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    FlipView* view = makeFlip(Qt::Vertical, 0);
    // The fixed 300 × 220 size replaces the size-hint size set in makeFlip. The hover at (150,
    // 110) is its centre.
    view->setFixedSize(300, 220);
    hoverSoon(view, QPoint(150, 110));
    layout->addWidget(view);
    // A flip view with no pages, 160 × 120 and top-aligned, sits beside the vertical one.
    auto* empty = new FlipView;
    empty->setFixedSize(160, 120);
    layout->addWidget(empty, 0, Qt::AlignTop);
    return row;
}

KIT_SHOT_SCENARIO(drawerLeftOpen, "drawer/left-open", "DrawerView: open on the left edge over its smoke") {
    QWidget* window = sampleWindow(QSize(560, 340));
    auto* drawer = new DrawerView(window);
    // With animations off, open() shows the drawer at its final position straight away.
    drawer->setAnimationEnabled(false);
    drawer->setDrawerLength(240);
    // The frame around the scenario is the window the drawer lives in.
    drawer->setAvailableMargins(QMargins(16, 16, 16, 16));
    // The content is passed with owned ownership, so the drawer holds the widget built here.
    drawer->setContentWidget(drawerContent(QStringLiteral("Sources")), fluent::WidgetOwnership::Owned);
    // Opening waits for the event loop, after the window exists and the drawer can size itself
    // within its margins.
    QTimer::singleShot(0, drawer, [drawer] { drawer->open(); });
    return window;
}

KIT_SHOT_SCENARIO(drawerBottomOpen, "drawer/bottom-open",
                  "DrawerView: open on the bottom edge, neither modal nor dimmed") {
    QWidget* window = sampleWindow(QSize(560, 340));
    auto* drawer = new DrawerView(window);
    drawer->setAnimationEnabled(false);
    // The bottom edge is 150 px deep. With modal and dim both off, no smoke is drawn over the page
    // behind it.
    drawer->setEdge(DrawerView::DrawerEdge::Bottom);
    drawer->setDrawerLength(150);
    drawer->setModal(false);
    drawer->setDim(false);
    drawer->setAvailableMargins(QMargins(16, 16, 16, 16));
    drawer->setContentWidget(drawerContent(QStringLiteral("Details")), fluent::WidgetOwnership::Owned);
    QTimer::singleShot(0, drawer, [drawer] { drawer->open(); });
    return window;
}
