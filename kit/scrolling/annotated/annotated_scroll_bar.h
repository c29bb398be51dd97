#pragma once

// A tall, narrow navigation bar for scrolling content: text labels placed at
// their scroll offsets, a value indicator on a rail at the right edge, and
// chevrons at the rail's ends. Pointer, keyboard, wheel and assistive
// technology move its value and report the move with scrollRequested; the
// value property never does. Hovering shows a detail tool tip for the offset
// under the pointer. Keeps its own range, value and page step.

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

class QAbstractSlider;

namespace fluent::status_info {
class ToolTip;
}

namespace fluent::scrolling {

struct AnnotatedScrollBarLabel {
    QString text;        // drawn in the label column
    int offset = 0;      // the scroll offset the label belongs to
    QString detailText;  // shown in the detail tool tip; may be empty

    bool operator==(const AnnotatedScrollBarLabel&) const = default;
};

class AnnotatedScrollBar : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum NOTIFY rangeChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY rangeChanged)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep NOTIFY pageStepChanged)
    Q_PROPERTY(QSize preferredSize READ preferredSize WRITE setPreferredSize NOTIFY layoutMetricsChanged)
    Q_PROPERTY(QSize minimumBarSize READ minimumBarSize WRITE setMinimumBarSize NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int verticalPadding READ verticalPadding WRITE setVerticalPadding NOTIFY layoutMetricsChanged)
    Q_PROPERTY(QSize caretSize READ caretSize WRITE setCaretSize NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int labelColumnWidth READ labelColumnWidth WRITE setLabelColumnWidth NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int labelLineHeight READ labelLineHeight WRITE setLabelLineHeight NOTIFY layoutMetricsChanged)
    Q_PROPERTY(
        int minimumLabelSpacing READ minimumLabelSpacing WRITE setMinimumLabelSpacing NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int indicatorWidth READ indicatorWidth WRITE setIndicatorWidth NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int indicatorThickness READ indicatorThickness WRITE setIndicatorThickness NOTIFY layoutMetricsChanged)
    Q_PROPERTY(int lineStepFallback READ lineStepFallback WRITE setLineStepFallback NOTIFY layoutMetricsChanged)
public:
    // One laid-out label.
    struct LabelRow {
        QString text;
        int offset = 0;
        QString detailText;
        int labelIndex = -1;  // index into labels()
        double position = 0;  // y of the offset on the rail
        QRect rect;           // the row in the label column
    };

    explicit AnnotatedScrollBar(QWidget* parent = nullptr);
    ~AnnotatedScrollBar() override;

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }
    int pageStep() const { return m_pageStep; }
    QSize preferredSize() const { return m_preferredSize; }
    QSize minimumBarSize() const { return m_minimumBarSize; }
    int verticalPadding() const { return m_verticalPadding; }
    QSize caretSize() const { return m_caretSize; }
    int labelColumnWidth() const { return m_labelColumnWidth; }
    int labelLineHeight() const { return m_labelLineHeight; }
    int minimumLabelSpacing() const { return m_minimumLabelSpacing; }
    int indicatorWidth() const { return m_indicatorWidth; }
    int indicatorThickness() const { return m_indicatorThickness; }
    int lineStepFallback() const { return m_lineStepFallback; }

    // The arguments are ordered: the smaller one becomes the minimum.
    void setRange(int a, int b);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    // Clamped to the range; never emits scrollRequested.
    void setValue(int value);
    void setPageStep(int step);
    void setPreferredSize(const QSize& size);
    void setMinimumBarSize(const QSize& size);
    void setVerticalPadding(int padding);
    void setCaretSize(const QSize& size);
    void setLabelColumnWidth(int width);
    void setLabelLineHeight(int height);
    void setMinimumLabelSpacing(int spacing);
    void setIndicatorWidth(int width);
    void setIndicatorThickness(int thickness);
    void setLineStepFallback(int step);

    // The user-driven move: clamps, stores, and emits scrollRequested when the value moved.
    void scrollToOffset(int offset);
    int lineStep() const;

    const QList<AnnotatedScrollBarLabel>& labels() const { return m_labels; }
    void setLabels(const QList<AnnotatedScrollBarLabel>& labels);
    // When set, it supplies every detail text, also between labels; an empty function means none.
    void setDetailTextProvider(std::function<QString(int offset)> provider);

    // Follows a slider's range, page step and value, and moves it on scroll requests.
    // Binding another source (or none) drops the previous one.
    void bindScrollBar(QAbstractSlider* source);
    QAbstractSlider* boundScrollBar() const;

    // The label layout, rebuilt when dirty or after a resize. Dropped labels have no row.
    void ensureLabelLayout();
    const QList<LabelRow>& labelRows();
    int labelIndexAt(const QPoint& point);
    int offsetAt(const QPoint& point) const;
    double positionForOffset(int offset) const;
    QRectF railRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

    status_info::ToolTip* detailToolTipForTesting() const { return m_detailToolTip; }
    bool isDetailShownForTesting() const { return m_detailShown; }

signals:
    void rangeChanged(int minimum, int maximum);
    void valueChanged(int value);
    void pageStepChanged(int pageStep);
    void labelsChanged();
    void layoutMetricsChanged();
    void detailLabelRequested(int offset);
    void scrollRequested(int offset);
    void labelActivated(int offset, QString text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int clampToRange(int value) const;
    // Stores a clamped value; true when it changed.
    bool storeValue(int value);
    void markDirty() { m_layoutDirty = true; }
    void metricChanged(bool geometry);
    void refreshColors();
    void updateDetailAt(const QPoint& point);
    void showDetail(const QString& text, const QPoint& anchor);
    void hideDetail();
    void unbind();

    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    int m_pageStep = 0;
    QSize m_preferredSize{97, 535};
    QSize m_minimumBarSize{48, 96};
    int m_verticalPadding = 17;
    QSize m_caretSize{14, 16};
    int m_labelColumnWidth = 31;
    int m_labelLineHeight = 20;
    int m_minimumLabelSpacing = 20;
    int m_indicatorWidth = 29;
    int m_indicatorThickness = 3;
    int m_lineStepFallback = 16;

    QList<AnnotatedScrollBarLabel> m_labels;
    QList<LabelRow> m_labelRows;
    bool m_layoutDirty = true;
    QSize m_layoutSize;
    std::function<QString(int)> m_detailTextProvider;
    status_info::ToolTip* m_detailToolTip = nullptr;
    bool m_detailShown = false;
    QString m_detailText;
    bool m_hovered = false;
    bool m_pressed = false;
    QPointer<QAbstractSlider> m_boundSource;
    QList<QMetaObject::Connection> m_boundConnections;
    QColor m_labelColor;
    QColor m_caretColor;
    QColor m_indicatorColor;
    QColor m_indicatorActiveColor;
    QColor m_disabledColor;
};

}  // namespace fluent::scrolling
