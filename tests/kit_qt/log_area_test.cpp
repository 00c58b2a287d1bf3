// A main window's log on a display: every line kept and reachable by
// scrolling, in the desktop's font rather than the picture's big letters;
// a plot drawn over it takes its place, and the next logged line brings the
// whole log back.
#include <gtest/gtest.h>

#include <QtGui/QTextBlock>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

#include <filesystem>
#include <string>

#include "common/log_file.h"
#include "common/prg.h"
#include "common/stop_program.h"
#include "kit/core/windows.h"
#include "x_display.h"

namespace {

namespace fs = std::filesystem;
using namespace kit_qt_test;

class QtLogArea : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        prg::set(prg::id::test);
        log_file::reset();
        std::string tmpl = (fs::temp_directory_path() / "qt_log_area.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        kit::WInitialise("");
        kit::WindowOpen(7, -1, -1, 800, 500, 0, "LOG");
        ASSERT_EQ(log_file::log_initialize((dir_ / "run").string()), 0);
    }
    void TearDown() override {
        if (!kit::qt::running()) return;
        end_test();
        log_file::reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static QPlainTextEdit* log() {
        auto* w = kit::qt::window_widget(0);
        return w ? w->findChild<QPlainTextEdit*>(QStringLiteral("log")) : nullptr;
    }
    static bool log_shows(int lines) {
        auto* l = log();
        return l && l->isVisible() && l->document()->blockCount() == lines;
    }

    fs::path dir_;
};

TEST_F(QtLogArea, KeepsEveryLineAndScrollsInTheDesktopFont) {
    constexpr int n = 300;  // far more than the window holds, and than the log area's own buffer
    for (int i = 1; i <= n; ++i) log_file::logtext("Sounding " + std::to_string(i) + " done");
    ASSERT_TRUE(settle([] { return log_shows(n); }));
    QPlainTextEdit* l = log();
    EXPECT_EQ(l->document()->firstBlock().text(), "Sounding 1 done");
    EXPECT_EQ(l->document()->lastBlock().text(), "Sounding 300 done");
    // It scrolls, and shows its latest line.
    QScrollBar* bar = l->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The desktop's font: no larger than the text of the desktop's own widgets.
    EXPECT_EQ(l->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_LE(l->fontMetrics().height(), QFontMetrics(QApplication::font()).height());
    // Keys still reach the program.
    EXPECT_EQ(l->focusPolicy(), Qt::NoFocus);

    // A plot drawn in the window takes the log's place.
    kit::WindowClear();
    kit::IGrMoveTo(0.1f, 0.1f);
    kit::IGrLineTo(0.9f, 0.9f);
    ASSERT_TRUE(settle([] { return log() && !log()->isVisible(); }));
    // The next line brings back the whole log.
    log_file::logtext("Sounding 301 done");
    ASSERT_TRUE(settle([] { return log_shows(n + 1); }));
    EXPECT_EQ(log()->document()->lastBlock().text(), "Sounding 301 done");

    // A program clears its log to draw a plot (Mirso after its inversion):
    // the lines before the clear can still be scrolled back to.
    log_file::logtext_reset();
    ASSERT_TRUE(settle([] { return !log()->isVisible(); }));
    log_file::logtext("Inversion complete");
    ASSERT_TRUE(settle([] { return log_shows(n + 2); }));
    EXPECT_EQ(log()->document()->firstBlock().text(), "Sounding 1 done");
    EXPECT_EQ(log()->document()->lastBlock().text(), "Inversion complete");
}

}  // namespace
