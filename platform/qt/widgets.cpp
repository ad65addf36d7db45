// Control widgets and the window builder. Labels, picture boxes and canvases act on the
// left button going down (mousePressEvent), not on a completed click; check boxes report
// their click once the state has changed.
#include "platform/qt/widgets.h"

#include <QBuffer>
#include <QIcon>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QResource>
#include <QTextLayout>

#include "platform/content_paths.h"
#include "platform/qt/fonts.h"

namespace torvaki {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QColor ToQColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// Equal border values look alike on every kind of control.
void ApplyBorder(QFrame* frame, BorderStyle border) {
    switch (border) {
    case BorderStyle::None: frame->setFrameStyle(QFrame::NoFrame); break;
    case BorderStyle::Sunken: frame->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case BorderStyle::Raised: frame->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case BorderStyle::Single: frame->setFrameStyle(QFrame::Box | QFrame::Plain); break;
    }
    frame->setLineWidth(1);
    frame->setMidLineWidth(0);
}

void ApplyColors(QWidget* widget, const ControlLayout& control) {
    QPalette palette = widget->palette();
    if (control.textColor && control.kind != ControlKind::Canvas) {
        palette.setColor(QPalette::WindowText, ToQColor(*control.textColor));
        palette.setColor(QPalette::ButtonText, ToQColor(*control.textColor));
    }
    if (control.background) {
        palette.setColor(QPalette::Window, ToQColor(*control.background));
        // Check boxes fill their background from the Button role, not from Window.
        palette.setColor(widget->backgroundRole(), ToQColor(*control.background));
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

// The point of a mouse event within a control, plus the keyboard modifiers held.
MouseArgs ArgsAt(const QMouseEvent* event, QPoint origin) {
    const QPoint at = event->position().toPoint() - origin;
    return {at.x(), at.y(), int(event->modifiers().toInt())};
}

// The logical screen size from a GIF header, or an empty size.
QSize GifSize(const QByteArray& gif) {
    if (gif.size() < 10 || !gif.startsWith("GIF")) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(gif.constData());
    return {p[6] | p[7] << 8, p[8] | p[9] << 8};
}

QSize FitInside(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) return picture;
    return picture.scaled(box, Qt::KeepAspectRatio);
}

const QIcon& ProgramIcon() {
    static const QIcon icon(QString::fromLatin1(kIconResource));
    return icon;
}

QWidget* BuildControl(const ControlContext& context, QWidget* window) {
    const ControlLayout& control = *context.layout;
    QWidget* widget = nullptr;
    QFrame* frame = nullptr;
    PictureBoxControl* pictureBox = nullptr;
    switch (control.kind) {
    case ControlKind::Label: widget = frame = new LabelControl(context, window); break;
    case ControlKind::PictureBox:
        widget = frame = pictureBox = new PictureBoxControl(context, window);
        break;
    case ControlKind::CheckBox: widget = new CheckBoxControl(context, window); break;
    case ControlKind::Canvas: widget = frame = new CanvasControl(context, window); break;
    }
    widget->setObjectName(ToQString(control.name));
    // The program is used with the mouse alone: no control takes the keyboard focus, so
    // no key reaches a control (Space would otherwise toggle a focused check box).
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setGeometry(control.left, control.top, control.width, control.height);
    widget->setFont(ToQFont(control.font));
    ApplyColors(widget, control);
    if (frame) ApplyBorder(frame, control.border);
    // The picture is fitted to the area inside the border, so it comes last.
    if (pictureBox && control.picture) pictureBox->SetPicture(*control.picture);
    return widget;
}

}  // namespace

// Embedded resources are stored uncompressed, so their bytes are used in place.
QByteArray ResourceBytes(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid()) return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   qsizetype(resource.size()));
}

void ControlContext::Raise(Event event, const MouseArgs& args) const {
    if (const Binding* binding = layout->BindingFor(event)) (*binding)(*platform, window, args);
}

LabelControl::LabelControl(const ControlContext& context, QWidget* parent)
    : QLabel(parent), context_(context) {
    const ControlLayout& control = *context.layout;
    setTextFormat(Qt::PlainText);  // captions are shown exactly as stored
    setText(ToQString(control.caption));
    setWordWrap(control.wordWrap);
    setAlignment(control.align == Align::Center ? Qt::AlignCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
}

// Captions are set line by line at a pitch of one character height, as the layouts'
// fonts are measured: a hint of four lines of 12-pixel characters fits its 52-pixel
// label. The CJK faces found here would space their lines almost half as much again
// and cut the last line of such a hint. The characters of a line stand in its em box.
void LabelControl::paintEvent(QPaintEvent* event) {
    if (frameShape() == QFrame::Box) {
        // A single line looks the same on every control, whatever its text colour.
        QPainter frame(this);
        frame.setPen(QColor(Qt::black));
        frame.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        QFrame::paintEvent(event);
    }
    const QString caption = text();
    if (caption.isEmpty()) return;
    const QRect area = contentsRect();
    const qreal em = font().pixelSize() > 0 ? font().pixelSize() : QFontMetricsF(font()).height();

    QTextLayout layout(caption, font());
    QTextOption option;
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(area.width());
    layout.endLayout();

    const bool center = alignment() & Qt::AlignHCenter;
    const qreal block = em * layout.lineCount();
    // Wrapped captions start at the top; single lines stand in the middle.
    const qreal top = wordWrap() ? area.top() : area.top() + (area.height() - block) / 2;
    QPainter painter(this);
    painter.setClipRect(area);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal x =
            area.left() + (center ? (area.width() - line.naturalTextWidth()) / 2 : 0);
        // Draw the line so that its em box, not the face's taller line box, fills the pitch.
        const qreal emTop = top + em * i;
        const qreal ascentOfEm = 0.88 * em;
        line.draw(&painter, QPointF(x - line.x(), emTop + ascentOfEm - line.ascent() - line.y()));
    }
}

void LabelControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    event->accept();
    context_.Raise(Event::LeftButtonPressed, ArgsAt(event, {}));
}

PictureBoxControl::PictureBoxControl(const ControlContext& context, QWidget* parent)
    : QLabel(parent), context_(context), movie_(new QMovie(this)) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Every picture is a GIF: read it as one rather than asking each image plugin.
    movie_->setFormat("gif");
    // Stroke animations loop many times: decode each frame once.
    movie_->setCacheMode(QMovie::CacheAll);
    setMovie(movie_);
}

void PictureBoxControl::SetPicture(Picture picture) {
    const QByteArray bytes = ResourceBytes(QString::fromStdString(ResourcePath(picture)));
    movie_->stop();
    auto* source = new QBuffer(this);
    source->setData(bytes);
    source->open(QIODevice::ReadOnly);
    movie_->setDevice(source);  // also drops the frames cached from the last picture
    delete source_;
    source_ = source;
    if (bytes.isEmpty()) return update();
    // Scaled while decoding, so the cache holds frames at the size shown.
    movie_->setScaledSize(FitInside(GifSize(bytes), contentsRect().size()));
    if (running_)
        movie_->start();
    else
        movie_->jumpToFrame(0);
}

void PictureBoxControl::SetRunning(bool running) {
    running_ = running;
    if (!running) return movie_->setPaused(true);  // keeps the frame now shown
    if (movie_->state() == QMovie::Paused)
        movie_->setPaused(false);
    else if (movie_->state() == QMovie::NotRunning && source_ && source_->size() > 0)
        movie_->start();
}

void PictureBoxControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    event->accept();
    context_.Raise(Event::LeftButtonPressed, ArgsAt(event, {}));
}

CheckBoxControl::CheckBoxControl(const ControlContext& context, QWidget* parent)
    : QCheckBox(parent), context_(context) {
    setText(ToQString(context.layout->caption));
    setChecked(context.layout->checked);
    // clicked comes after the state has changed, and only from the user.
    connect(this, &QCheckBox::clicked, this, [this] { context_.Raise(Event::CheckBoxClicked); });
}

CanvasControl::CanvasControl(const ControlContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
    const ControlLayout& control = *context.layout;
    background_ = control.background ? ToQColor(*control.background) : QColor(Qt::white);
    pen_ = control.textColor ? ToQColor(*control.textColor) : QColor(Qt::black);
    setMouseTracking(true);  // moves are reported with or without a button held
}

void CanvasControl::EnsureImage() {
    const QSize size = contentsRect().size().expandedTo({1, 1});
    if (image_.size() == size) return;
    QImage image(size, QImage::Format_RGB32);
    image.fill(background_);
    if (!image_.isNull()) QPainter(&image).drawImage(0, 0, image_);
    image_ = image;
}

void CanvasControl::DrawLine(int x1, int y1, int x2, int y2) {
    EnsureImage();
    const QLineF line(x1, y1, x2, y2);
    {
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(pen_, kCanvasPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Centre the stroke on pixel centres, so a line through integer points covers
        // whole pixels on both sides.
        painter.translate(0.5, 0.5);
        painter.drawLine(line);
    }
    const qreal margin = kCanvasPenWidth + 1;
    const QRectF dirty = QRectF(line.p1(), line.p2()).normalized().adjusted(-margin, -margin,
                                                                            margin, margin) &
                         QRectF(image_.rect());
    if (!dirty.isEmpty()) update(dirty.toAlignedRect().translated(contentsRect().topLeft()));
}

void CanvasControl::Clear() {
    EnsureImage();
    image_.fill(background_);
    update();
}

void CanvasControl::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);  // the border
    EnsureImage();
    QPainter(this).drawImage(contentsRect().topLeft(), image_);
}

// Qt reports a double click as press, release, double-click, release. The second press
// arrives only as the double-click event and is reported as LeftDoubleClick alone, not
// as a press too: the pad then clears without putting the pen down again, and the
// release after it lifts a pen that is already up.
void CanvasControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    event->accept();
    context_.Raise(Event::LeftButtonPressed, ArgsOf(event));
}

void CanvasControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
    event->accept();
    context_.Raise(Event::LeftButtonReleased, ArgsOf(event));
}

void CanvasControl::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    context_.Raise(Event::PointerMoved, ArgsOf(event));
}

void CanvasControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mouseDoubleClickEvent(event);
    event->accept();
    context_.Raise(Event::LeftDoubleClick, ArgsOf(event));
}

MouseArgs CanvasControl::ArgsOf(const QMouseEvent* event) const {
    return ArgsAt(event, contentsRect().topLeft());
}

QWidget* BuildWindow(Platform& platform, const WindowLayout& layout, QWidget* parent) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint;
    if (layout.frameStyle == 2) flags |= Qt::WindowMinimizeButtonHint;
    auto* window = new QWidget(parent, flags);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(ToQString(layout.caption));
    window->setWindowIcon(ProgramIcon());
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ToQColor(layout.background));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFixedSize(layout.width, layout.height);  // the area inside the frame
    window->move(layout.left, layout.top);              // where the frame goes
    for (const ControlLayout& control : layout.controls)
        BuildControl({&platform, layout.id, &control}, window);
    return window;
}

}  // namespace torvaki
