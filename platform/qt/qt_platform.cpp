// Windows live as long as the user keeps them open: each is built anew from its layout
// when loaded and deleted when closed, and is found again through a guarded pointer.
// Closing the startup window ends the event loop; windows opened with it as parent
// close with it.
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMovie>
#include <QUrl>

#include <cstdlib>

#include "platform/content_paths.h"
#include "platform/qt/sound.h"
#include "platform/qt/widgets.h"

namespace torvaki {
namespace {

// The view is not null-terminated, so its size is passed to the UTF-8 decoding explicitly.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A window's id is its slot in windows_; Window() checks the range before reading it.
std::size_t IndexOf(WindowId window) { return std::size_t(window); }

}  // namespace

QString WebAddressOf(std::string_view commandLine) {
    constexpr std::string_view kStart = "start ";
    if (!commandLine.starts_with(kStart)) return {};
    const QUrl url(ToQString(commandLine.substr(kStart.size())).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    if (url.scheme() != u"http" && url.scheme() != u"https") return {};
    return url.toString(QUrl::FullyEncoded);
}

QtPlatform::QtPlatform(LayoutLookup layouts) : layouts_(layouts) {
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(kIconResource)));
}

QtPlatform::~QtPlatform() { CloseAll(); }

void QtPlatform::CloseAll() {
    // Disconnected first, so deleting the startup window here does not post a quit; windows
    // already closed read null through their guarded pointers, and deleting null does nothing.
    QObject::disconnect(quitWithStartup_);
    for (QPointer<QWidget>& window : windows_) delete window.data();
    sound_.reset();
}

QWidget* QtPlatform::Load(WindowId id, QWidget* parent, bool modal) {
    // A window already open is raised and returned as it is; parent and modal are then ignored.
    if (QWidget* open = Window(id)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    const WindowLayout& layout = layouts_(id);
    QWidget* window = BuildWindow(*this, layout, parent);
    if (modal) window->setWindowModality(Qt::WindowModal);
    // Stored as a guarded pointer, so the slot reads null once the window deletes itself on close.
    windows_[IndexOf(id)] = window;
    // Runs before show(), so the window can be filled in before it first appears.
    if (layout.onCreated) layout.onCreated(*this, id, {});
    window->show();
    return window;
}

void QtPlatform::OpenStartupWindow(WindowId window) {
    QWidget* widget = Load(window, nullptr, false);
    // Only the latest startup window ends the loop; the queued connection lets the destroyed
    // signal finish before quit runs.
    QObject::disconnect(quitWithStartup_);
    quitWithStartup_ = QObject::connect(widget, &QObject::destroyed, qApp, &QCoreApplication::quit,
                                        Qt::QueuedConnection);
}

void QtPlatform::RunEventLoop() { QApplication::exec(); }

void QtPlatform::EndProcess(int exitCode) {
    // std::exit does not unwind the stack, so windows and sound are closed here first.
    CloseAll();
    std::exit(exitCode);
}

void QtPlatform::OpenWindow(WindowId window, WindowId parent, bool modal) {
    // An unopened parent yields null, so the window opens as a top-level window.
    Load(window, Window(parent), modal);
}

QWidget* QtPlatform::Window(WindowId window) const {
    const std::size_t index = IndexOf(window);
    return index < windows_.size() ? windows_[index].data() : nullptr;
}

QWidget* QtPlatform::Control(WindowId window, std::string_view control) const {
    QWidget* widget = Window(window);
    // kWindowItself names the window; other names are searched only among its direct children by
    // object name.
    if (!widget || control == kWindowItself) return widget;
    return widget->findChild<QWidget*>(ToQString(control), Qt::FindDirectChildrenOnly);
}

ReadValue QtPlatform::GetProperty(WindowId window, std::string_view control,
                                  ControlProperty property) {
    QWidget* widget = Control(window, control);
    if (!widget) return NoText{};
    switch (property) {
    case ControlProperty::LabelText:
        if (auto* label = qobject_cast<LabelControl*>(widget))
            return Text(label->text().toStdString());
        if (auto* checkBox = qobject_cast<QCheckBox*>(widget))
            return Text(checkBox->text().toStdString());
        return NoText{};
    case ControlProperty::CheckedState:
        if (auto* checkBox = qobject_cast<QCheckBox*>(widget))
            return std::int32_t(checkBox->isChecked() ? 1 : 0);
        // Anything but a check box reads as unchecked.
        return std::int32_t(0);
    case ControlProperty::TopEdge:
        return std::int32_t(widget->isWindow() ? widget->pos().y() : widget->y());
    case ControlProperty::PictureData:
    case ControlProperty::AnimationRunning:
        // A picture always reads as NoText; the animation reads 1 only while running, so a paused
        // movie reads 0.
        if (auto* box = qobject_cast<PictureBoxControl*>(widget); box && property ==
            ControlProperty::AnimationRunning)
            return std::int32_t(box->Movie()->state() == QMovie::Running ? 1 : 0);
        return NoText{};
    }
    return NoText{};
}

void QtPlatform::SetProperty(WindowId window, std::string_view control, ControlProperty property,
                             const WriteValue& value) {
    QWidget* widget = Control(window, control);
    if (!widget) return;
    // Null unless the value holds a number; properties that need one then change nothing.
    const auto* number = std::get_if<std::int32_t>(&value);
    switch (property) {
    case ControlProperty::LabelText:
        if (const auto* text = std::get_if<std::string_view>(&value)) {
            if (auto* label = qobject_cast<LabelControl*>(widget)) label->setText(ToQString(*text));
            if (auto* checkBox = qobject_cast<QCheckBox*>(widget))
                checkBox->setText(ToQString(*text));
        }
        break;
    case ControlProperty::PictureData:
        if (auto* box = qobject_cast<PictureBoxControl*>(widget))
            if (const auto* picture = std::get_if<Picture>(&value)) box->SetPicture(*picture);
        break;
    case ControlProperty::AnimationRunning:
        if (auto* box = qobject_cast<PictureBoxControl*>(widget); box && number)
            box->SetRunning(*number != 0);
        break;
    case ControlProperty::CheckedState:
        if (auto* checkBox = qobject_cast<QCheckBox*>(widget); checkBox && number)
            checkBox->setChecked(*number != 0);
        break;
    case ControlProperty::TopEdge:
        // Only the vertical position changes; x is kept.
        if (number) widget->move(widget->pos().x(), *number);
        break;
    }
}

// Moving the text into a local ends its life when the function returns.
void QtPlatform::ReleaseText(Text&& text) { Text released = std::move(text); }

bool QtPlatform::PlayWave(const QByteArray& waveFile) {
    // The sound output is made at the first clip, not at start-up.
    if (!sound_) sound_ = MakeSoundOutput();
    return sound_->Play(waveFile);
}

void QtPlatform::PlayClip(SoundClip clip) {
    const QByteArray bytes = ResourceBytes(QString::fromStdString(ResourcePath(clip)));
    // A missing resource gives empty bytes and nothing is played; a failed Play goes unreported.
    if (!bytes.isEmpty()) PlayWave(bytes);
}

// The program's only command line is "start <address>". The address goes to the
// desktop's URL handler as a URL, never through a shell; the call does not wait, and a
// missing handler goes unnoticed.
void QtPlatform::RunCommandLine(std::string_view commandLine, bool /*wait*/, int /*windowMode*/) {
    const QString address = WebAddressOf(commandLine);
    // The address is parsed again in strict mode; a line that is not a valid web address is
    // ignored.
    if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void QtPlatform::DrawLine(WindowId window, std::string_view canvas, std::int32_t x1,
                          std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // A missing control, or one that is not a canvas, casts to null and nothing is drawn.
    if (auto* pad = qobject_cast<CanvasControl*>(Control(window, canvas)))
        pad->DrawLine(x1, y1, x2, y2);
}

void QtPlatform::ClearCanvas(WindowId window, std::string_view canvas) {
    if (auto* pad = qobject_cast<CanvasControl*>(Control(window, canvas))) pad->Clear();
}

}  // namespace torvaki
