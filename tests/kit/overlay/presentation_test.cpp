/*
 * Exercises the presentation helpers, which find the top-level window that actually shows a widget
 * and map the widget's coordinates into it. There are three set-ups: plain widget nesting, a
 * container that carries a kPresentationTransformProperty transform, and widgets embedded in a
 * QGraphicsView through proxies. Each test builds and shows a widget tree, then checks
 * presentationWindow, presentationRect, the local and global mappings and isPresentedVisible
 * against numbers worked out from the geometries. The later tests cover which events
 * affectsPresentation reports, the kMaxPresentationLevels embedding depth limit, and how a host
 * window is resolved.
 */
#include "kit/overlay/presentation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>
#include <memory>
#include <vector>

using namespace fluent::overlay;

TEST(Presentation, PlainWidget) {
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    auto* panel = new QWidget(&window);
    panel->setGeometry(20, 30, 200, 100);
    auto* button = new QWidget(panel);
    button->setGeometry(5, 6, 40, 20);
    window.show();

    EXPECT_EQ(presentationWindow(button), &window);
    // The button's origin in the window is the panel's (20,30) plus the button's (5,6), which
    // gives (25,36). With no host in the chain, the transform is just this translation.
    EXPECT_EQ(presentationTransform(button), QTransform::fromTranslate(25, 36));
    EXPECT_EQ(presentationRect(button), QRect(25, 36, 40, 20));
    EXPECT_EQ(mapToPresentation(button, QPoint(1, 2)), QPoint(26, 38));
    // With nothing transforming the widget, the global mapping must agree with Qt's own
    // mapToGlobal, and mapFromPresentationGlobal must undo it.
    EXPECT_EQ(mapToPresentationGlobal(button, QPoint(1, 2)), button->mapToGlobal(QPoint(1, 2)));
    EXPECT_EQ(mapFromPresentationGlobal(button, button->mapToGlobal(QPoint(7, 8))), QPoint(7, 8));
    EXPECT_FALSE(isIndirectlyPresented(button));
    EXPECT_TRUE(isPresentedVisible(button));

    // A null widget gives neutral results: no window, the identity transform, a null rect, a
    // default point and not visible.
    EXPECT_EQ(presentationWindow(nullptr), nullptr);
    EXPECT_TRUE(presentationTransform(nullptr).isIdentity());
    EXPECT_TRUE(presentationRect(nullptr).isNull());
    EXPECT_EQ(mapToPresentationGlobal(nullptr, QPoint(3, 3)), QPoint());
    EXPECT_FALSE(isPresentedVisible(nullptr));

    // Visibility needs a non-empty presented area. A zero width, a position outside the parent's
    // 200x100 rect, or a hidden ancestor each make it false.
    button->resize(0, 20);  // nothing presented
    EXPECT_FALSE(isPresentedVisible(button));
    button->resize(40, 20);
    button->move(500, 6);  // clipped away by its parent
    EXPECT_FALSE(isPresentedVisible(button));
    button->move(5, 6);
    panel->hide();
    EXPECT_FALSE(isPresentedVisible(button));
}

TEST(Presentation, TransformingContainer) {
    QWidget window;
    window.setGeometry(0, 0, 400, 400);
    auto* container = new QWidget(&window);
    container->setGeometry(7, 9, 300, 300);
    auto* anchor = new QWidget(container);
    anchor->setGeometry(5, 5, 20, 10);
    window.show();

    // A zero x scale cannot be inverted, so the container does not count as a host and the anchor
    // is treated as plainly presented.
    container->setProperty(kPresentationTransformProperty, QTransform::fromScale(0, 1));  // not invertible
    EXPECT_EQ(findPresentationHost(anchor), nullptr);
    EXPECT_FALSE(isIndirectlyPresented(anchor));

    container->setProperty(kPresentationTransformProperty, QTransform::fromScale(2, 2));
    EXPECT_EQ(findPresentationHost(anchor), container);
    EXPECT_TRUE(isIndirectlyPresented(anchor));
    // Worked: local (10,10) plus the anchor's (5,5) is (15,15). The scale by 2 gives (30,30), and
    // the container's position (7,9) then gives (37,39).
    EXPECT_EQ(mapToPresentation(anchor, QPoint(10, 10)), QPoint((5 + 10) * 2 + 7, (5 + 10) * 2 + 9));
    // The origin is (5,5) scaled to (10,10) and then offset by (7,9). The 20x10 size doubles to
    // 40x20.
    EXPECT_EQ(presentationRect(anchor), QRect(10 + 7, 10 + 9, 40, 20));
    // And back: global -> local undoes the scale.
    const QPoint global = mapToPresentationGlobal(anchor, QPoint(10, 4));
    // (10,4) becomes (15,9) in the container, (30,18) after scaling, and (37,27) in window
    // coordinates.
    EXPECT_EQ(global, window.mapToGlobal(QPoint(37, 27)));
    EXPECT_EQ(mapFromPresentationGlobal(anchor, global), QPoint(10, 4));

    // Only the nearest host of a window counts.
    window.setProperty(kPresentationTransformProperty, QTransform::fromScale(3, 3));
    // The result is still (37,39): the window's 3x transform is ignored because the container is
    // the nearer host.
    EXPECT_EQ(mapToPresentation(anchor, QPoint(10, 10)), QPoint(37, 39));
}

namespace {
// A widget shown inside a QGraphicsView through a proxy, at a position in the scene.
struct Embedding {
    // Declared first so it is destroyed last. Destroying the scene also destroys its proxies and
    // the widgets they hold, which can include an inner Embedding's view.
    QGraphicsScene scene;
    QPointer<QGraphicsView> view;  // may go with an outer scene that embeds it
    // Owned by the scene; the pointer is valid only while the scene lives.
    QGraphicsProxyWidget* proxy = nullptr;

    // No frame, no scroll bars, top-left alignment and a scene rect starting at (0,0) put scene
    // point (0,0) at the viewport's top-left. The proxy position `at` is therefore the embedded
    // widget's offset in the viewport.
    Embedding(QWidget* embedded, QPointF at, QWidget* viewParent = nullptr) {
        view = new QGraphicsView(&scene, viewParent);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setSceneRect(0, 0, 1000, 1000);
        proxy = scene.addWidget(embedded);
        proxy->setPos(at);
    }
    ~Embedding() {
        // A parented view belongs to viewParent. A view that was itself embedded may already be
        // gone, and the QPointer then reads null.
        if (view && !view->parent()) delete view;
    }
};
}  // namespace

TEST(Presentation, GraphicsEmbedding) {
    auto* form = new QWidget;
    form->resize(200, 100);
    auto* field = new QWidget(form);
    field->setGeometry(10, 20, 50, 10);

    // In a scene that no view shows, the widget's own window presents it.
    QGraphicsScene lonely;
    // The form gets a proxy in a scene that no view shows.
    lonely.addWidget(form);
    EXPECT_EQ(presentationWindow(field), form);
    EXPECT_EQ(graphicsPresentation(field).viewport, nullptr);
    EXPECT_EQ(isPresentedVisible(field), form->isVisible());
    QGraphicsProxyWidget* lonelyProxy = form->graphicsProxyWidget();
    lonelyProxy->setWidget(nullptr);  // keeps the form
    delete lonelyProxy;

    QWidget top;
    top.setGeometry(50, 50, 600, 400);
    Embedding embedding(form, QPointF(30, 40), &top);
    embedding.view->setGeometry(0, 0, 600, 400);
    top.show();

    const GraphicsPresentation gp = graphicsPresentation(field);
    ASSERT_EQ(gp.viewport, embedding.view->viewport());
    EXPECT_TRUE(gp.visible);
    EXPECT_EQ(presentationWindow(field), &top);
    EXPECT_TRUE(isIndirectlyPresented(field));
    // Worked: the field's (10,20) in the form plus the proxy's (30,40) gives (40,60). The view
    // sits at (0,0) in top without a frame.
    EXPECT_EQ(presentationRect(field), QRect(40, 60, 50, 10));
    EXPECT_EQ(mapFromPresentationGlobal(field, mapToPresentationGlobal(field, QPoint(3, 4))), QPoint(3, 4));
    EXPECT_TRUE(isPresentedVisible(field));

    embedding.proxy->hide();
    EXPECT_FALSE(isPresentedVisible(field));
    embedding.proxy->show();

    // The view's viewport moving is an event that affects the field's presentation.
    QResizeEvent resize(QSize(10, 10), QSize(5, 5));
    // A resize counts when it happens on the viewport or on the top-level window above it.
    EXPECT_TRUE(affectsPresentation(embedding.view->viewport(), &resize, field));
    EXPECT_TRUE(affectsPresentation(&top, &resize, field));

    // After bypassing, the form has no proxy and is again its own window, so the test must delete
    // it itself.
    bypassGraphicsProxy(form);
    EXPECT_TRUE(form->windowFlags() & Qt::BypassGraphicsProxyWidget);
    EXPECT_EQ(form->graphicsProxyWidget(), nullptr);
    EXPECT_EQ(presentationWindow(field), form);
    delete form;
}

TEST(Presentation, EmbeddingChainDeeperThanTheLimit) {
    std::vector<std::unique_ptr<Embedding>> chain;
    auto* leaf = new QWidget;
    leaf->resize(10, 10);
    QWidget* current = leaf;
    // Runs kMaxPresentationLevels + 1 times. Each pass wraps the previous widget in a new
    // Embedding whose unparented view becomes the next widget to embed.
    for (int level = 0; level <= kMaxPresentationLevels; ++level) {
        chain.push_back(std::make_unique<Embedding>(current, QPointF(0, 0)));
        current = chain.back()->view;
        current->resize(50, 50);
    }
    // The leaf is one embedding deeper than the lookup follows, so it finds no window and reports
    // the leaf as not visible.
    EXPECT_EQ(presentationWindow(leaf), nullptr);
    EXPECT_FALSE(isPresentedVisible(leaf));
    // 31 embeddings leave the last of the 32 steps to find the window.
    EXPECT_EQ(presentationWindow(chain[1]->view), chain.back()->view.data());
    while (!chain.empty())  // outermost first; each scene takes the view it embeds with it
        chain.pop_back();
}

TEST(Presentation, AffectsPresentation) {
    QWidget window;
    auto* parent = new QWidget(&window);
    auto* target = new QWidget(parent);
    QWidget unrelated;

    QResizeEvent resize(QSize(10, 10), QSize(5, 5));
    // A resize counts only when it reaches the target itself or one of its ancestors.
    EXPECT_FALSE(affectsPresentation(&unrelated, &resize, target));
    EXPECT_TRUE(affectsPresentation(parent, &resize, target));
    EXPECT_TRUE(affectsPresentation(target, &resize, target));
    // A null event or a null target never counts.
    EXPECT_FALSE(affectsPresentation(parent, nullptr, target));
    EXPECT_FALSE(affectsPresentation(parent, &resize, nullptr));

    QEvent layout(QEvent::LayoutRequest), show(QEvent::Show), focus(QEvent::FocusIn);
    // Layout requests and show events on an ancestor count; focus events do not.
    EXPECT_TRUE(affectsPresentation(&window, &layout, target));
    EXPECT_TRUE(affectsPresentation(&window, &show, target));
    EXPECT_FALSE(affectsPresentation(&window, &focus, target));

    QWheelEvent wheel(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // A wheel event counts whichever widget receives it.
    EXPECT_TRUE(affectsPresentation(&unrelated, &wheel, target));

    QDynamicPropertyChangeEvent transform(kPresentationTransformProperty);
    QDynamicPropertyChangeEvent other("fluentSurfaceColor");
    // A dynamic property change counts only for the transform property, and only on an ancestor of
    // the target.
    EXPECT_TRUE(affectsPresentation(parent, &transform, target));
    EXPECT_FALSE(affectsPresentation(&unrelated, &transform, target));
    EXPECT_FALSE(affectsPresentation(parent, &other, target));
}

TEST(Presentation, HostResolution) {
    QWidget window;
    auto* child = new QWidget(&window);
    QWidget other;
    QPointer<QWidget> explicitHost(&other);
    // An explicit host wins. Without one, the child's window is used, and with neither the result
    // is null.
    EXPECT_EQ(hostWindowFor(explicitHost, child), &other);
    EXPECT_EQ(hostWindowFor(QPointer<QWidget>(), child), &window);
    EXPECT_EQ(hostWindowFor(QPointer<QWidget>(), nullptr), nullptr);
    EXPECT_EQ(presentationWindowFor(child), &window);
    QObject notAWidget;
    // For an object that is not a widget, the result is whatever the focus widget's presentation
    // window is.
    EXPECT_EQ(presentationWindowFor(&notAWidget), presentationWindow(QApplication::focusWidget()));
}
