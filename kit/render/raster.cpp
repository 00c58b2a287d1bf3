#include "kit/render/raster.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtCore/QSemaphore>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "kit/render/grid_fill.h"
#include "kit/render/text_fit.h"

namespace kit::render {

namespace {

QColor qcolour(rgb c) { return QColor(red_of(c), green_of(c), blue_of(c)); }

// Rows painted above and below a strip and dropped (see rasterise_rows).
constexpr int kStripMargin = 8;

class painter {
public:
    // The image holds the surface's pixel rows y0 .. y0 + its height - 1 of
    // a surface width x height: everything is placed on the whole surface and
    // the painter moved up to the strip.
    painter(QImage& img, const display_list& list, int width, int height, int y0)
        : p_(&img), w_(width), h_(height), y0_(y0), rows_(img.height()), bg_(list.background) {
        p_.translate(0, -y0);
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
    }

    void operator()(const clear_item& c) {
        p_.setClipping(false);
        p_.setCompositionMode(QPainter::CompositionMode_Source);
        p_.fillRect(box(c.area), qcolour(c.colour));
    }

    void operator()(const line_item& l) {
        setup(l.p);
        p_.setPen(stroke(l.p));
        p_.drawLine(pixel(l.a), pixel(l.b));
    }

    void operator()(const polyline_item& l) {
        setup(l.p);
        p_.setPen(stroke(l.p));
        QPolygonF poly;
        for (const auto& pt : l.points) poly << pixel(pt);
        p_.drawPolyline(poly);
    }

    void operator()(const rect_item& r) {
        setup(r.p);
        QRectF b = box(r.r);
        if (r.f.pattern != 0) {
            p_.setPen(Qt::NoPen);
            p_.setBrush(brush(r.f, r.p));
            p_.drawRect(b);
            p_.setBrush(Qt::NoBrush);
            if (r.f.pattern == 4) return;
        }
        p_.setPen(stroke(r.p));
        p_.setBrush(Qt::NoBrush);
        // The outline runs on the outermost pixels a fill of the rectangle covers.
        const double l = snap(b.left() + 0.5, w_), rt = std::max(l, snap(b.right() - 0.5, w_));
        const double t = snap(b.top() + 0.5, h_), bt = std::max(t, snap(b.bottom() - 0.5, h_));
        p_.drawPolygon(QPolygonF({QPointF(l, t), QPointF(rt, t), QPointF(rt, bt), QPointF(l, bt)}));
    }

    void operator()(const polygon_item& g) {
        setup(g.p);
        QPolygonF poly;
        for (const auto& pt : g.points) poly << at(pt);
        if (g.f.pattern != 0) {
            p_.setPen(Qt::NoPen);
            p_.setBrush(brush(g.f, g.p));
            p_.drawPolygon(poly);
            p_.setBrush(Qt::NoBrush);
            if (g.f.pattern == 4) return;
        }
        p_.setPen(stroke(g.p));
        QPolygonF outline;
        for (const auto& pt : g.points) outline << pixel(pt);
        p_.drawPolygon(outline);
    }

    void operator()(const marker_item& m) {
        setup(m.p);
        const QPointF c = pixel(m.at);
        const double s = std::max(3.0, m.size * h_);
        const double r = std::round(s / 2);
        QPen pen = stroke(m.p);
        pen.setStyle(Qt::SolidLine);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        const QBrush solid(colour(m.p));
        auto poly = [&](std::initializer_list<QPointF> pts, bool filled) {
            QPolygonF g;
            for (const auto& q : pts) g << c + q;
            if (filled) {
                p_.setBrush(solid);
                p_.drawPolygon(g);
                p_.setBrush(Qt::NoBrush);
            } else {
                p_.drawPolygon(g);
            }
        };
        switch (m.type) {
            case 1:  // plus
                p_.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
                p_.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
                break;
            case 2:  // cross
                p_.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
                p_.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
                break;
            case 3:  // asterisk
                p_.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
                p_.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
                p_.drawLine(c + QPointF(-0.7 * r, -0.7 * r), c + QPointF(0.7 * r, 0.7 * r));
                p_.drawLine(c + QPointF(-0.7 * r, 0.7 * r), c + QPointF(0.7 * r, -0.7 * r));
                break;
            case 4:
            case 5:
                poly({{-r, -r}, {r, -r}, {r, r}, {-r, r}}, m.type == 5);
                break;
            case 6:
            case 7:
                if (m.type == 7) p_.setBrush(solid);
                p_.drawEllipse(c, r, r);
                p_.setBrush(Qt::NoBrush);
                break;
            case 8:
            case 9:
                poly({{0, -r}, {r, r}, {-r, r}}, m.type == 9);
                break;
            case 10:
            case 11:
                poly({{0, -r}, {r, 0}, {0, r}, {-r, 0}}, m.type == 11);
                break;
            case 12:
            case 13:
                poly({{-r, -r}, {r, -r}, {0, r}}, m.type == 13);
                break;
            case 15:  // point
                p_.fillRect(QRectF(c.x() - 1, c.y() - 1, 2, 2), solid);
                break;
            case 14:  // dot
            default: {
                const double d = std::max(1.5, 0.4 * r);
                p_.setPen(Qt::NoPen);
                p_.setBrush(solid);
                p_.drawEllipse(c, d, d);
                p_.setBrush(Qt::NoBrush);
                break;
            }
        }
    }

    void operator()(const text_item& t) {
        if (t.text.empty()) return;
        setup(t.p);
        const text_shape sh = shape_of(t, static_cast<int>(w_), static_cast<int>(h_));
        const QString s = QString::fromUtf8(t.text.data(), static_cast<int>(t.text.size()));
        p_.save();
        p_.setFont(sh.font);
        p_.setPen(colour(t.p));
        p_.translate(sh.anchor);
        p_.rotate(-t.angle);
        p_.scale(sh.sx, 1);
        p_.drawText(sh.offset, s);
        p_.restore();
    }

    void operator()(const grid_item& g) {
        setup(g.p);
        paint_grid(p_, g, w_, h_, y0_, y0_ + rows_);
    }

    void operator()(const image_item& im) {
        if (im.width <= 0 || im.height <= 0 || im.pixels.size() < static_cast<size_t>(im.width) * im.height) return;
        setup(im.p);
        p_.setCompositionMode(QPainter::CompositionMode_Source);
        QImage src(im.width, im.height, QImage::Format_RGB32);
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x) {
                rgb c = im.pixels[static_cast<size_t>(y) * im.width + x];
                src.setPixel(x, y, qRgb(red_of(c), green_of(c), blue_of(c)));
            }
        p_.drawImage(box(im.r), src);
    }

private:
    QPointF at(point q) const { return {q.x * w_, (1 - q.y) * h_}; }
    // Strokes go through pixel centres: a point lights the pixel it lies in
    // (a point on the far edge of the surface lights the last pixel).
    static double snap(double c, double n) {
        if (c >= n && c < n + 1) return n - 0.5;
        return std::floor(c + 1e-6) + 0.5;  // forgive rounding just below a pixel edge
    }
    QPointF pixel(point q) const { return {snap(q.x * w_, w_), snap((1 - q.y) * h_, h_)}; }
    QRectF box(const rect& r) const {
        return QRectF(QPointF(r.x1 * w_, (1 - r.y2) * h_), QPointF(r.x2 * w_, (1 - r.y1) * h_));
    }

    // Exclusive-or drawing shows the pen's colour on the background and
    // restores the background when repeated.
    QColor colour(const pen& p) const { return qcolour(p.exclusive_or ? ((p.colour ^ bg_) & 0xFFFFFF) : p.colour); }

    void setup(const pen& p) {
        if (p.clip) {
            p_.setClipRect(box(*p.clip));
        } else {
            p_.setClipping(false);
        }
        p_.setCompositionMode(p.exclusive_or ? QPainter::RasterOp_SourceXorDestination
                                             : QPainter::CompositionMode_SourceOver);
    }

    QPen stroke(const pen& p) const {
        QPen q(colour(p));
        q.setWidthF(p.line_width <= 1 ? 0 : p.line_width);
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
        q.setStyle(p.line_type >= 0 && p.line_type <= 4 ? styles[p.line_type] : Qt::SolidLine);
        return q;
    }

    QBrush brush(const fill& f, const pen& p) const {
        Qt::BrushStyle s = Qt::SolidPattern;
        if (f.pattern == 1 || f.pattern == 3) {
            static const Qt::BrushStyle hatch[] = {Qt::HorPattern, Qt::BDiagPattern, Qt::VerPattern, Qt::FDiagPattern};
            s = hatch[std::clamp(f.angle, 1, 4) - 1];
        } else if (f.pattern == 2) {
            s = (f.angle == 2 || f.angle == 4) ? Qt::DiagCrossPattern : Qt::CrossPattern;
        }
        return QBrush(colour(p), s);
    }

    QPainter p_;
    double w_, h_;
    int y0_, rows_;
    rgb bg_;
};

}  // namespace

void ensure_gui() {
    if (QCoreApplication::instance()) return;
    static int argc = 3;
    static char a0[] = "kit", a1[] = "-platform", a2[] = "offscreen";
    static char* argv[] = {a0, a1, a2, nullptr};
    // Lives for the rest of the process, as Qt expects of its application object.
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
    // Qt has set the process locale from the environment; numbers written
    // and read with C's functions keep their decimal point.
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

QtMessageHandler previous_handler = nullptr;
std::atomic<bool> creation_failed{false};

// Notes Qt's report of a thread it could not start; every message goes on
// to the handler that was there.
void watch_thread_starts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("QThread::start: Thread creation error"))) creation_failed = true;
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

bool heap_of_own() {
    void* volatile p = std::malloc(64);
    if (p == nullptr) return false;
    std::free(p);
    return true;
}

// Whether n threads of the default stack size, each with memory of its own
// to allocate from (the C library gives a new thread its own heap, which
// takes address space too), can run at once now; the system's error number
// when one cannot be started. The heaps stay for the threads that follow.
int threads_can_start(int n) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::vector<std::thread> started;
    int error = 0;
    try {
        started.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            started.emplace_back([&] {
                std::unique_lock<std::mutex> lock(m);
                // A heap of its own, as a painting thread makes one.
                if (!done && !heap_of_own()) error = ENOMEM;
                cv.wait(lock, [&] { return done; });
            });
    } catch (const std::system_error& e) {
        error = e.code().value() != 0 ? e.code().value() : EAGAIN;
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    for (auto& t : started) t.join();
    return error;
}

}  // namespace

bool painting_threads_ready(int& os_error) {
    static std::mutex m;
    static int state = 0;  // 0 not yet known, 1 ready, -1 cannot start
    static int error = 0;
    std::lock_guard<std::mutex> lock(m);
    if (state == 0) {
        ensure_gui();
        QThreadPool* pool = QThreadPool::globalInstance();
        const int n = std::max(1, pool->maxThreadCount());
        // Tried first with threads of our own: a thread the pool failed to
        // start would leave the pool waiting on it for good.
        error = threads_can_start(n);
        if (error == 0) {
            pool->setExpiryTimeout(-1);
            // Held until every one has started, so that the pool starts n
            // threads. Kept for the process: a task whose thread did not
            // start would still refer to them.
            static auto* started = new QSemaphore;
            static auto* go = new QSemaphore;
            // The pool starts its threads in the calling thread and says so
            // there when one fails: that is heard at once, without waiting.
            creation_failed = false;
            previous_handler = qInstallMessageHandler(watch_thread_starts);
            for (int i = 0; i < n; ++i)
                pool->start([] {
                    started->release();
                    go->acquire();
                });
            qInstallMessageHandler(previous_handler);
            // The last guard: threads that started but are never run.
            const bool all = !creation_failed && started->tryAcquire(n, 60000);
            go->release(n);
            if (all) pool->waitForDone();
            else error = EAGAIN;
        }
        state = error == 0 ? 1 : -1;
    }
    os_error = error;
    return state == 1;
}

void rasterise_rows(const display_list& list, int width, int height, int y0, int rows, std::vector<rgb>& out) {
    ensure_gui();
    width = std::max(1, width);
    height = std::max(1, height);
    rows = std::clamp(rows, 0, std::max(height - y0, 0));
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
    if (rows == 0) return;
    // A line cut by the image's edge is rasterised from the cut, which can
    // move its pixels near there by one: the strip is painted with a margin
    // of rows above and below, which are dropped, so that strips join into
    // the page painted whole.
    const int margin = y0 == 0 && rows == height ? 0 : kStripMargin;
    QImage img(width, rows + 2 * margin, QImage::Format_RGB32);
    img.fill(qcolour(list.background));
    {
        // Texts as they stand at this size (kit/render/text_fit.h), the
        // same in every strip of the page.
        const display_list fitted = fit_texts(list, width, height);
        painter p(img, fitted, width, height, y0 - margin);
        for (const auto& it : fitted.items) std::visit(p, it);
    }
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y + margin));
        rgb* to = out.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) to[x] = rgb_of(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
}

image rasterise(const display_list& list, int width, int height) {
    image out;
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    rasterise_rows(list, out.width, out.height, 0, out.height, out.pixels);
    return out;
}

}  // namespace kit::render
