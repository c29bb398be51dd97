#pragma once

// The kit's surface container: a rounded surface in one of three theme
// colours, optionally with a card border. It publishes its colour in
// "fluentSurfaceColor" and in its palette so that what sits inside knows the
// colour behind it.

#include <QColor>
#include <QFrame>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::layout {

class Card : public QFrame, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool borderVisible READ borderVisible WRITE setBorderVisible NOTIFY borderVisibleChanged)
public:
    enum Appearance { Layer = 0, LayerAlt = 1, Canvas = 2 };
    Q_ENUM(Appearance)

    explicit Card(QWidget* parent = nullptr);
    ~Card() override;

    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);

    bool borderVisible() const { return m_borderVisible; }
    void setBorderVisible(bool visible);

    // The colour the current appearance paints, from the current theme.
    QColor surfaceColor() const;

    void onThemeChanged() override;

signals:
    void appearanceChanged(fluent::layout::Card::Appearance appearance);
    void borderVisibleChanged(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncSurface();

    Appearance m_appearance = Layer;
    bool m_borderVisible = true;
};

}  // namespace fluent::layout
