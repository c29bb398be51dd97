#include "app/window/naming_widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "app/recording/naming/naming_config.h"
#include "app/window/application_theme.h"

namespace tovask::materials {

QLabel* namingRoleLabel(const QString& text, const QString& role) {
    auto* label = new QLabel(text);
    label->setProperty("namingRole", role);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString namingStyleSheet() {
    return QStringLiteral(
               "QWidget#namingEditor { background:#17171B; }\n"
               "QWidget { color:#F7F7F8; }\n"
               "QScrollArea#namingScroll, QWidget#namingScrollViewport { background:#17171B; border:none; }\n"
               "QLabel, QCheckBox, QDialogButtonBox { background:transparent; }\n"
               "QLabel[namingRole=\"helper\"] { color:#A9A9B2; }\n"
               "QLabel#selectedTagHelp { background:transparent; color:#A9A9B2; }\n"
               "QLabel#namingError, QLabel#namingProjectError { color:#FFABBC; }\n"
               "QFrame#namingPreview { background:#101013; border:1px solid #36363D; border-radius:10px; }\n"
               "QLabel#filenamePreview { background:#222228; border-radius:6px; padding:10px; "
               "font-family:\"MiSans\"; }\n"
               "QToolButton { color:#D9D9DE; background:transparent; border:none; padding:4px 0; }\n"
               "QToolButton:hover { color:#FFFFFF; }\n"
               "QWidget#namingFixedPanel { background:#1C1C21; border:1px solid #36363D; border-radius:8px; }\n"
               "QWidget#namingFixedPanel QLabel { border:none; background:transparent; }\n"
               "QScrollBar:vertical { background:#17171B; width:10px; margin:0; }\n"
               "QScrollBar::handle:vertical { background:#55555F; min-height:28px; border-radius:5px; }\n"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height:0; }\n"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background:none; }\n") +
           ui::applicationStyleSheet();
}

QString namingTagKind(const QString& field) {
    if (field == QLatin1String("session")) return QStringLiteral("组合");
    if (field == QLatin1String("project") || field == QLatin1String("text")) return QStringLiteral("手动");
    return QStringLiteral("自动");
}

QString namingTagChipLabel(const nlohmann::json& tag) {
    const QString field = jsonToQString(tag.at("field"));
    if (field == QLatin1String("text"))
        return QStringLiteral("文字：") + jsonToQString(tag.value("text", nlohmann::json("")));
    return QString::fromStdString(namingFieldLabel(field.toStdString()));
}

QString namingTagChipText(const nlohmann::json& tag) {
    return namingTagChipLabel(tag) + QStringLiteral(" · ") + namingTagKind(jsonToQString(tag.at("field")));
}

QString jsonToQString(const nlohmann::json& value) {
    return QString::fromStdString(value.get<std::string>());
}

namespace {

// The margin kept between a control brought into view and the view's edge.
constexpr int kViewMargin = 12;

QScrollArea* enclosingScrollArea(QWidget* widget) {
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    return nullptr;
}

// A row shown just now must have its place, and the page its height, before
// anything on it is measured.
void settle(QScrollArea* area) {
    if (QLayout* layout = area->widget()->layout()) layout->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

struct Span {
    int top;
    int bottom;
};

Span spanOnPage(QWidget* content, QWidget* widget) {
    const int top = widget->mapTo(content, QPoint(0, 0)).y();
    return {top, top + widget->height()};
}

bool showsWhole(const Span& span, int value, int shown) {
    return span.top >= value && span.bottom <= value + shown;
}

// The least move from `value` that shows the span whole with the margin, or
// its top with the margin when it is too tall for the view.
int valueShowing(const Span& span, int value, int shown) {
    if (showsWhole(span, value, shown)) return value;
    if (span.top < value || span.bottom - span.top + 2 * kViewMargin > shown) return span.top - kViewMargin;
    return span.bottom + kViewMargin - shown;
}

// Qt's scroll area follows a Tab move only when it starts inside the area, and
// it shows a line edit's cursor rather than the whole field.
class FocusInView : public QObject {
public:
    explicit FocusInView(QScrollArea* area) : QObject(area), m_area(area) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
        // The keyboard's moves only: a click lands on what the user sees, an
        // activation returns to a control the user may have scrolled away from
        // on purpose, and code that gives the focus shows what it means to.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
            return false;
        QWidget* content = m_area->widget();
        auto* control = static_cast<QWidget*>(watched);
        if (!content || !content->isAncestorOf(control)) return false;
        settle(m_area);
        QScrollBar* bar = m_area->verticalScrollBar();
        bar->setValue(valueShowing(spanOnPage(content, control), bar->value(), m_area->viewport()->height()));
        return false;
    }

private:
    QScrollArea* m_area;
};

}  // namespace

void scrollIntoView(QWidget* widget) {
    if (!widget) return;
    QTimer::singleShot(0, widget, [widget] {
        if (QScrollArea* area = enclosingScrollArea(widget)) area->ensureWidgetVisible(widget, 0, kViewMargin);
    });
}

void revealBesideFocus(QWidget* widget) {
    if (!widget) return;
    QTimer::singleShot(0, widget, [widget] {
        QScrollArea* area = enclosingScrollArea(widget);
        QWidget* content = area ? area->widget() : nullptr;
        if (!content) return;
        settle(area);
        QScrollBar* bar = area->verticalScrollBar();
        const int now = bar->value();
        const int shown = area->viewport()->height();
        int value = valueShowing(spanOnPage(content, widget), now, shown);
        QWidget* focus = widget->window()->focusWidget();
        if (focus && focus != widget && content->isAncestorOf(focus)) {
            const Span at = spanOnPage(content, focus);
            // The focused control keeps its margin from the edge, or at least its place.
            if (showsWhole(at, now, shown))
                value = std::clamp(value, std::min(now, at.bottom + kViewMargin - shown),
                                   std::max(now, at.top - kViewMargin));
        }
        bar->setValue(value);
    });
}

void keepFocusInView(QScrollArea* area) {
    if (area) new FocusInView(area);
}

void revealFromTop(QWidget* first, QWidget* last) {
    if (!first || !last) return;
    const QPointer<QWidget> guardFirst(first);
    const QPointer<QWidget> guardLast(last);
    QTimer::singleShot(0, first, [guardFirst, guardLast] {
        if (!guardFirst || !guardLast) return;
        QScrollArea* area = enclosingScrollArea(guardFirst);
        if (!area || !area->widget()) return;
        QWidget* content = area->widget();
        settle(area);
        const int top = std::max(0, guardFirst->mapTo(content, QPoint(0, 0)).y() - kViewMargin);
        const int bottom = guardLast->mapTo(content, QPoint(0, guardLast->height())).y() + kViewMargin;
        QScrollBar* bar = area->verticalScrollBar();
        const int shown = area->viewport()->height();
        const auto fits = [&](int value) { return top >= value && bottom <= value + shown; };
        if (fits(bar->value())) return;
        bar->setValue(fits(0) ? 0 : top);
    });
}

}  // namespace tovask::materials
