/* Watches the X server from outside the program under test, on CLOCK_MONOTONIC (the
 * clock of Python's time.monotonic()), and prints one line per event:
 *   ready T          the root window is watched; start the program now
 *   press T          the left button went down at --press X Y (through XTEST)
 *   mapped T WID     a top-level window captioned --name was mapped
 *   painted T        the region --paint X Y W H RRGGBB of that window (client
 *                    coordinates) shows that colour on at least half of its pixels
 *   timeout T
 * XTEST is loaded at run time from libXtst.so.6, which xdotool uses too. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef int (*FakeButtonFn)(Display*, unsigned int, Bool, unsigned long);
typedef int (*FakeMotionFn)(Display*, int, int, int, unsigned long);

static double Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static void Sleep(double seconds) {
    struct timespec ts = {(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
    nanosleep(&ts, NULL);
}

/* The window's caption, _NET_WM_NAME first, or an empty string. */
static void CaptionOf(Display* display, Window window, char* out, size_t size) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom names[2] = {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME};
    out[0] = 0;
    for (int i = 0; i < 2 && !out[0]; ++i) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = NULL;
        if (XGetWindowProperty(display, window, names[i], 0, 1024, False,
                               i == 0 ? utf8 : AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success && data) {
            if (format == 8) snprintf(out, size, "%.*s", (int)count, (char*)data);
            XFree(data);
        }
    }
}

struct Region {
    int x, y, w, h;
    unsigned r, g, b;
};

static int Near(unsigned a, unsigned b) { return a > b ? a - b <= 8 : b - a <= 8; }

/* True when at least half of the region's pixels have the region's colour. */
static int Painted(Display* display, Window window, const struct Region* region) {
    XImage* image = XGetImage(display, window, region->x, region->y, (unsigned)region->w,
                              (unsigned)region->h, AllPlanes, ZPixmap);
    if (!image) return 0;
    long matching = 0;
    for (int y = 0; y < region->h; ++y)
        for (int x = 0; x < region->w; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            if (Near((p >> 16) & 255, region->r) && Near((p >> 8) & 255, region->g) &&
                Near(p & 255, region->b))
                ++matching;
        }
    XDestroyImage(image);
    return matching * 2 >= (long)region->w * region->h;
}

static void Usage(void) {
    fprintf(stderr, "usage: xprobe [--press X Y] [--name CAPTION [--paint X Y W H RRGGBB]] "
                    "[--timeout SECONDS]\n");
    exit(2);
}

int main(int argc, char** argv) {
    const char* name = NULL;
    int press = 0, pressX = 0, pressY = 0, paint = 0;
    struct Region region = {0};
    double timeout = 10;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--press") && i + 2 < argc) {
            press = 1;
            pressX = atoi(argv[++i]);
            pressY = atoi(argv[++i]);
        } else if (!strcmp(argv[i], "--name") && i + 1 < argc) {
            name = argv[++i];
        } else if (!strcmp(argv[i], "--paint") && i + 5 < argc) {
            paint = 1;
            region.x = atoi(argv[++i]);
            region.y = atoi(argv[++i]);
            region.w = atoi(argv[++i]);
            region.h = atoi(argv[++i]);
            unsigned long rgb = strtoul(argv[++i], NULL, 16);
            region.r = (rgb >> 16) & 255;
            region.g = (rgb >> 8) & 255;
            region.b = rgb & 255;
        } else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) {
            timeout = atof(argv[++i]);
        } else {
            Usage();
        }
    }
    if (!press && !name) Usage();

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xprobe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    if (press) {
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        FakeButtonFn fakeButton = xtst ? (FakeButtonFn)dlsym(xtst, "XTestFakeButtonEvent") : NULL;
        FakeMotionFn fakeMotion = xtst ? (FakeMotionFn)dlsym(xtst, "XTestFakeMotionEvent") : NULL;
        if (!fakeButton || !fakeMotion) {
            fprintf(stderr, "xprobe: XTEST is not available (libXtst.so.6)\n");
            return 1;
        }
        fakeMotion(display, -1, pressX, pressY, 0);
        XSync(display, False);
        Sleep(0.05);  /* the program sees the pointer arrive before the press */
        double at = Now();
        fakeButton(display, 1, True, 0);
        XFlush(display);
        printf("press %.6f\n", at);
        fakeButton(display, 1, False, 0);
        XSync(display, False);
    } else {
        printf("ready %.6f\n", Now());
    }
    fflush(stdout);
    if (!name) return 0;

    double deadline = Now() + timeout;
    Window found = 0;
    int mapped = 0;
    while (Now() < deadline) {
        if (mapped && paint) {
            if (Painted(display, found, &region)) {
                printf("painted %.6f\n", Now());
                return 0;
            }
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            Window window = 0;
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                window = event.xcreatewindow.window;
                XSelectInput(display, window, StructureNotifyMask);
                XWindowAttributes attributes;
                /* It may have been mapped before it was watched. */
                if (!XGetWindowAttributes(display, window, &attributes) ||
                    attributes.map_state == IsUnmapped)
                    window = 0;
            } else if (event.type == MapNotify && event.xmap.event == event.xmap.window) {
                window = event.xmap.window;
            }
            if (window && !mapped) {
                char caption[1024];
                CaptionOf(display, window, caption, sizeof caption);
                if (!strcmp(caption, name)) {
                    found = window;
                    mapped = 1;
                    printf("mapped %.6f %lu\n", Now(), (unsigned long)window);
                    fflush(stdout);
                    if (!paint) return 0;
                }
            }
        }
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, mapped ? 1 : 20);
    }
    printf("timeout %.6f\n", Now());
    return 1;
}
