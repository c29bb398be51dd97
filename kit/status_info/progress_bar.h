#pragma once

// A thin, fully rounded horizontal progress bar over an optional 1 px rail.
// Determinate: a fill proportional to the value. Indeterminate: a segment that
// slides left to right while motion is at Full. Paused and error states recolour
// it and stop the segment. Takes no input.

#include "kit/status_info/progress_indicator.h"

namespace fluent::status_info {

class ProgressBar : public detail::ProgressIndicator {
    Q_OBJECT
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool showPaused READ showPaused WRITE setShowPaused NOTIFY showPausedChanged)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY showErrorChanged)
    Q_PROPERTY(int barWidth READ barWidth WRITE setBarWidth NOTIFY barWidthChanged)
    Q_PROPERTY(double trackThickness READ trackThickness WRITE setTrackThickness NOTIFY trackThicknessChanged)
    Q_PROPERTY(bool railVisible READ railVisible WRITE setRailVisible NOTIFY railVisibleChanged)
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    ~ProgressBar() override;

    double minimum() const { return m_minimum; }
    void setMinimum(double minimum);
    double maximum() const { return m_maximum; }
    void setMaximum(double maximum);
    double value() const { return m_value; }
    void setValue(double value);
    bool showPaused() const { return m_showPaused; }
    void setShowPaused(bool paused);
    bool showError() const { return m_showError; }
    void setShowError(bool error);
    int barWidth() const { return m_barWidth; }
    void setBarWidth(int width);
    double trackThickness() const { return m_trackThickness; }
    void setTrackThickness(double thickness);
    bool railVisible() const { return m_railVisible; }
    void setRailVisible(bool visible);

    // The value rounded half away from zero.
    QString valueText() const;
    // Where paint puts the filled part (empty when nothing is filled).
    QRectF filledRectForTesting() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void minimumChanged(double minimum);
    void maximumChanged(double maximum);
    void valueChanged(double value);
    void showPausedChanged(bool paused);
    void showErrorChanged(bool error);
    void barWidthChanged(int width);
    void trackThicknessChanged(double thickness);
    void railVisibleChanged(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyRange(double lo, double hi);
    void refreshColors();
    bool shouldRunAnimation() const override;
    void advancePhase() override;
    QVariant accessibleValue() const override { return m_value; }
    QRectF contentRect() const;
    QRectF segmentRect(const QRectF& content, double thickness) const;

    double m_minimum = 0.0;
    double m_maximum = 100.0;
    double m_value = 0.0;
    bool m_showPaused = false;
    bool m_showError = false;
    int m_barWidth = 220;
    double m_trackThickness = 3.0;
    bool m_railVisible = true;
    QColor m_railColor;
};

}  // namespace fluent::status_info
