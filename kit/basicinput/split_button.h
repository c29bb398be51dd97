#pragma once

// A Button in two parts: a primary part that clicks like a normal button and
// a narrow secondary part at the trailing edge that opens a menu. Each part
// has its own hover and press colour and bounce, with a divider between them.

#include <QString>

#include "kit/basicinput/button.h"
#include "kit/basicinput/drop_down_button.h"

#include <QMenu>
class QVariantAnimation;

namespace fluent::basicinput {

class SplitButton : public Button {
    Q_OBJECT
    Q_PROPERTY(QMenu* menu READ menu WRITE setMenu NOTIFY menuChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int secondaryWidth READ secondaryWidth WRITE setSecondaryWidth NOTIFY secondaryWidthChanged)
public:
    enum Part { NoPart = 0, Primary = 1, Secondary = 2 };

    explicit SplitButton(const QString& text = QString(), QWidget* parent = nullptr);
    ~SplitButton() override;

    QMenu* menu() const { return m_menuLink.menu(); }
    bool isOpen() const { return m_isOpen; }
    int secondaryWidth() const { return m_secondaryWidth; }

    void setMenu(QMenu* menu);
    void setSecondaryWidth(int width);

    // Widget coordinates; the secondary part sits at the trailing edge.
    QRect secondaryRect() const;
    QRect primaryRect() const;
    Part partAt(const QPoint& point) const;
    Part hoveredPart() const { return m_hoveredPart; }
    Part pressedPart() const { return m_pressedPart; }
    Part animatedPart() const { return m_animatedPart; }
    QVariantAnimation* partAnimationForTesting() const { return m_partAnimation; }

    QSize sizeHint() const override;

signals:
    void menuChanged();
    void openChanged();
    void secondaryWidthChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setOpen(bool open);
    void startBounce(Part part);

    detail::ButtonMenuLink m_menuLink;
    Part m_hoveredPart = NoPart;
    Part m_pressedPart = NoPart;
    int m_secondaryWidth = 32;
    QVariantAnimation* m_partAnimation = nullptr;
    Part m_animatedPart = NoPart;
    double m_partProgress = 0.0;
    bool m_isOpen = false;
};

}  // namespace fluent::basicinput
