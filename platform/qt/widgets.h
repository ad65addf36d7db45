// The widgets that stand for the layouts' controls, and the builder that turns a
// WindowLayout into a window. Each control keeps a link to its layout row and raises
// the handlers bound there; it never chooses a handler by itself.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>

#include "platform/layout.h"

class QBuffer;
class QMovie;

namespace torvaki {

// What a control needs to call its bound handlers.
struct ControlContext {
    Platform* platform = nullptr;
    WindowId window = WindowId::Launcher;
    const ControlLayout* layout = nullptr;

    void Raise(Event event, const MouseArgs& args = {}) const;
};

class LabelControl final : public QLabel {
    Q_OBJECT
public:
    LabelControl(const ControlContext& context, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ControlContext context_;
};

// Shows a GIF from the embedded resources, scaled to fit and centred. One QMovie serves
// every picture the box is given.
class PictureBoxControl final : public QLabel {
    Q_OBJECT
public:
    PictureBoxControl(const ControlContext& context, QWidget* parent);

    void SetPicture(Picture picture);  // restarts from the first frame
    void SetRunning(bool running);
    QMovie* Movie() const { return movie_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ControlContext context_;
    QMovie* movie_;
    QBuffer* source_ = nullptr;
    bool running_ = true;
};

class CheckBoxControl final : public QCheckBox {
    Q_OBJECT
public:
    CheckBoxControl(const ControlContext& context, QWidget* parent);

private:
    ControlContext context_;
};

// A drawing surface that keeps what is drawn on it in an image until it is cleared.
// Its coordinates, for drawing and for mouse events alike, start inside its border.
class CanvasControl final : public QFrame {
    Q_OBJECT
public:
    CanvasControl(const ControlContext& context, QWidget* parent);

    void DrawLine(int x1, int y1, int x2, int y2);
    void Clear();
    const QImage& Image() {
        EnsureImage();
        return image_;
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void EnsureImage();
    MouseArgs ArgsOf(const QMouseEvent* event) const;

    ControlContext context_;
    QColor background_;
    QColor pen_;
    QImage image_;
};

inline constexpr int kCanvasPenWidth = 3;

// Builds a window and its controls; does not show it or raise WindowCreated.
QWidget* BuildWindow(Platform& platform, const WindowLayout& layout, QWidget* parent);

// The bytes of an embedded resource, in place where it is stored uncompressed; empty
// when there is no such resource.
QByteArray ResourceBytes(const QString& path);

}  // namespace torvaki
