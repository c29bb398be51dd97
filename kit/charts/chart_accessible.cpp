/*
 * Exposes a ChartView to assistive technology through a QAccessibleWidget subclass, created by a
 * factory that answers only for ChartView objects. Each query re-reads the view, so the name,
 * value and description follow its current title, keyboard point and series. The next and previous
 * page actions move the view's current point within its current series, clamped to that series'
 * rows.
 */
#include "kit/charts/chart_accessible.h"

#include <QAccessibleWidget>
#include <algorithm>

#include "kit/accessibility/accessible_factory.h"
#include "kit/charts/chart_model.h"
#include "kit/charts/chart_view.h"

namespace fluent::charts {

namespace {

class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(ChartView* view) : QAccessibleWidget(view, QAccessible::Chart) {}
    ~ChartAccessible() override = default;

    QString text(QAccessible::Text type) const override {
        const ChartView* view = chart();
        if (!view) return {};
        switch (type) {
            case QAccessible::Name:
                // An explicit accessible name wins; otherwise the chart title is used.
                return view->accessibleName().isEmpty() ? view->title() : QAccessibleWidget::text(type);
            case QAccessible::Value:
                if (view->currentRow() < 0) return {};
                return view->describeRange(view->currentSeries(), view->currentRow(), view->currentRow() + 1);
            case QAccessible::Description: {
                if (!view->accessibleDescription().isEmpty()) return QAccessibleWidget::text(type);
                // Rows are summed as qint64 so many large series cannot overflow the count. A
                // series index without a model adds nothing.
                qint64 points = 0;
                for (int i = 0; i < view->seriesCount(); ++i)
                    if (const ChartModel* model = view->seriesModel(i)) points += model->rowCount();
                return ChartView::tr("%1 series, %2 data points. Left/Right: point; Up/Down: series; Enter: activate.")
                    .arg(view->seriesCount())
                    .arg(points);
            }
            default:
                return QAccessibleWidget::text(type);
        }
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        const ChartView* view = chart();
        // Page actions are offered only while the view is enabled, matching the check in doAction.
        if (view && view->isEnabled())
            names << QAccessibleActionInterface::nextPageAction() << QAccessibleActionInterface::previousPageAction();
        return names;
    }

    void doAction(const QString& name) override {
        ChartView* view = chart();
        const bool next = name == QAccessibleActionInterface::nextPageAction();
        const bool previous = name == QAccessibleActionInterface::previousPageAction();
        if (!next && !previous) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!view || !view->isEnabled()) return;
        // With no current series (a negative index), the first series is stepped.
        const int s = std::max(view->currentSeries(), 0);
        const ChartModel* model = view->seriesModel(s);
        if (!model || model->rowCount() == 0) return;
        // Clamping keeps the point inside the series: from row -1 both actions land on row 0, and
        // next on the last row stays there.
        const int target = std::clamp(view->currentRow() + (next ? 1 : -1), 0, model->rowCount() - 1);
        view->setCurrentPoint(s, target);
    }

private:
    ChartView* chart() const { return qobject_cast<ChartView*>(object()); }
};

QAccessibleInterface* chartAccessibleFactory(const QString&, QObject* object) {
    // Returning null for other objects leaves them to other installed factories.
    auto* view = qobject_cast<ChartView*>(object);
    return view ? new ChartAccessible(view) : nullptr;
}

}  // namespace

namespace detail {

void installChartAccessibleFactory() {
    accessibility::detail::installAccessibleFactoryOnce<&chartAccessibleFactory>();
}

}  // namespace detail

}  // namespace fluent::charts
