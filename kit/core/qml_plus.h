#pragma once

// Third base of the kit widgets: carries the QML-like anchors that
// AnchorLayout reads.

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace fluent {

// Which coordinate of the target rectangle a line refers to.
enum class AnchorEdge : int {
    None = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    HorizontalCenter = 5,
    VerticalCenter = 6,
};

struct AnchorLine {
    QPointer<QWidget> target;
    int edge = 0;  // an AnchorEdge value; others count as set but resolve to nothing
    int margin = 0;

    AnchorLine() = default;
    AnchorLine(QWidget* target, AnchorEdge edge, int margin = 0)
        : target(target), edge(static_cast<int>(edge)), margin(margin) {}
    AnchorLine(QWidget* target, int edge, int margin) : target(target), edge(edge), margin(margin) {}

    // Set while the edge is non-zero and the target alive.
    bool isSet() const { return edge != 0 && !target.isNull(); }
};

struct Anchors {
    AnchorLine left;
    AnchorLine right;
    AnchorLine top;
    AnchorLine bottom;
    AnchorLine horizontalCenter;
    AnchorLine verticalCenter;
    bool fill = false;
    QMargins fillMargins;  // left, top, right, bottom; used only with fill

    Anchors() = default;
    Anchors(const Anchors&) = default;
    Anchors& operator=(const Anchors&) = default;
    // Moving leaves the source's lines null.
    Anchors(Anchors&& other) noexcept;
    Anchors& operator=(Anchors&& other) noexcept;
};

class QMLPlus {
public:
    QMLPlus();
    virtual ~QMLPlus();

    QMLPlus(const QMLPlus&) = delete;
    QMLPlus& operator=(const QMLPlus&) = delete;

    // Created zeroed on first use. Callers change it in place and then lay out again.
    Anchors& anchors();
    bool hasAnchors() const { return m_anchors != nullptr; }

private:
    std::unique_ptr<Anchors> m_anchors;
};

}  // namespace fluent
