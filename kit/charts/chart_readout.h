#pragma once

// The chart's hover read-out: a non-modal popup that never takes focus and
// lets the mouse through, showing a title and one row per series value beside
// the anchor, inside the chart.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>

#include "kit/dialogs_flyouts/popup.h"

namespace fluent::textfields {
class Label;
}

namespace fluent::charts::detail {

struct ReadoutRow;

class ChartReadout : public dialogs_flyouts::Popup {
public:
    explicit ChartReadout(QWidget* owner);
    ~ChartReadout() override;

    void present(const QString& title, const QList<ReadoutRow>& rows, const QPointF& anchor);

    // Rows laid out by the last present, and whether the "more" line shows.
    int shownRowCountForTesting() const;
    textfields::Label* titleLabelForTesting() const { return m_titleLabel; }
    textfields::Label* moreLabelForTesting() const { return m_moreLabel; }
    textfields::Label* nameLabelForTesting(int row) const;
    textfields::Label* valueLabelForTesting(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        textfields::Label* swatch = nullptr;
        textfields::Label* name = nullptr;
        textfields::Label* value = nullptr;
        QColor swatchColour;
        double swatchRatio = 0.0;
    };

    textfields::Label* makeLabel();

    QPointer<QWidget> m_owner;
    textfields::Label* m_titleLabel = nullptr;
    textfields::Label* m_moreLabel = nullptr;
    QList<RowWidgets> m_rows;
    int m_shown = 0;
};

}  // namespace fluent::charts::detail
