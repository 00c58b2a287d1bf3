// Every dialog of every program, opened on the Qt front end from its
// resource and filled with values of a realistic length: each text of the
// resource shows whole, beside the field it names; each control has at
// least the room it asks for; no control covers another; and the dialog
// can be enlarged, its fields taking the room. With KIT_QT_SHOTS naming a
// folder, each dialog's picture is saved there (as opened and enlarged).
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/str_util.h"
#include "screen/kit_screen.h"
#include "screen/str_util_dialogs.h"
#include "engine/braxenol.h"
#include "front_end/kaspero.h"
#include "front_end/new_model.h"
#include "front_end/qcc_plot.h"
#include "inloop_inversion/edit_layers.h"
#include "inloop_inversion/qcc_review.h"
#include "kit/core/dialog_layout.h"
#include "metadata/tmp_data.h"
#include "modelling/quola_app.h"
#include "modelling/quola_output.h"
#include "review_app/edit_cfg.h"
#include "review_app/q_file.h"
#include "review_app/review_output.h"
#include "review_app/tmd_avg.h"
#include "review_plots/qcc_plot.h"
#include "review_plots/qcs_plot.h"
#include "review_plots/tmd_data.h"
#include "review_plots/tmd_merge.h"
#include "sections/pantero.h"
#include "sections/sgy_file.h"
#include "slicing/slicer.h"
#include "x_display.h"

namespace {

using namespace kit_qt_test;
using kit::control_kind;

// The modules whose resources each program shows. Their code is linked
// here (one routine of each file that holds resources is named), so that
// their templates are registered.
const void* const linked[] = {
    reinterpret_cast<const void*>(&front_end::edit_survey_cfg),
    reinterpret_cast<const void*>(&front_end::autoskip_edit),
    reinterpret_cast<const void*>(&new_model::build_ivx),
    reinterpret_cast<const void*>(&review_plots::qcc_window::dialog_position),
    reinterpret_cast<const void*>(&tmp_data::tmp_verify),
    reinterpret_cast<const void*>(&str_util::str_to_ienumeration_dialog),
    reinterpret_cast<const void*>(&str_util::str_column_labels_dialog),
    reinterpret_cast<const void*>(&engine::use_m1d_dialog),
    reinterpret_cast<const void*>(&review_app::edit_cfg),
    reinterpret_cast<const void*>(&review_app::select_output_formats),
    reinterpret_cast<const void*>(&review_app::q_file::q_verifydatatype),
    reinterpret_cast<const void*>(&review_app::tmd_avg::tmd_average_dialog),
    reinterpret_cast<const void*>(&review_plots::qcc_plot::qcc_review),
    reinterpret_cast<const void*>(&tmd_merge::mergechnedit),
    reinterpret_cast<const void*>(&review_plots::tmp_data::tmp_line_select_dialog),
    reinterpret_cast<const void*>(&qcs_plot::qcs_review),
    reinterpret_cast<const void*>(&quola_output::selectoutputformats),
    reinterpret_cast<const void*>(&quola_app::editmodel),
    reinterpret_cast<const void*>(&inloop_inversion::edit_layers_ns::edit_layers),
    reinterpret_cast<const void*>(&inloop_inversion::qcc_plot::qcc_plot_show),
    reinterpret_cast<const void*>(&sections::verify_plot_limits),
    reinterpret_cast<const void*>(&sections::choose_res_or_ip),
    reinterpret_cast<const void*>(&segy_file::segy_verify),
    reinterpret_cast<const void*>(&slicing::zmap_slice_dialog),
};

struct program {
    const char* name;
    std::vector<std::pair<std::string, std::vector<int>>> owners;  // owner, its dialogs (none listed: all)
};

const std::map<std::string, program> programs = {
    {"Kaspero", {"kaspero", {{"front_end", {}}, {"qcc_plot", {}}, {"tmp_data", {}}, {"str_util", {106, 107}}}}},
    {"Braxenol", {"braxenol", {{"braxenol", {}}}}},
    {"Veltris",
     {"veltris",
      {{"veltris", {}}, {"qcc_plot_veltris", {}}, {"qcs_plot", {}}, {"tmd_merge", {}}, {"tmd_data", {}},
       {"str_util", {106}}}}},
    {"Quola", {"quola", {{"quola", {}}}}},
    {"Mirso", {"mirso", {{"mirso", {}}, {"qcc_plot", {103}}}}},
    {"Pantero", {"pantero", {{"pantero", {}}, {"str_util", {106}}}}},
    {"Lumdra", {"lumdra", {{"lumdra", {}}, {"str_util", {109}}}}},
};

// Templates that are never shown on their own: the column templates of
// grids and the pages of tab controls.
std::set<std::pair<std::string, int>> parts_of_others() {
    std::set<std::pair<std::string, int>> out;
    for (const auto* t : kit::registered_dialogs())
        for (const auto& c : t->controls) {
            if (c.column_template) out.insert({t->owner, c.column_template});
            for (int p : c.pages) out.insert({t->owner, p});
        }
    return out;
}

// What a control needs: its size hint; a list or table, whose contents
// scroll, its minimum size hint.
QSize need(const QWidget* w) {
    QSize s = qobject_cast<const QAbstractScrollArea*>(w) ? w->minimumSizeHint() : w->sizeHint();
    return s.isValid() ? s : QSize(0, 0);
}

// A dialog's controls on the screen, by the widget they sit in.
struct shown {
    int id;
    control_kind kind;
    QWidget* w;
};

class QtDialogLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!start_display(why)) GTEST_SKIP() << why;
        begin_test();
        // Stored where the compiler cannot drop them, so the linker keeps their code.
        static const void* volatile keep = nullptr;
        for (const void* p : linked) keep = p;
        (void)keep;
        fortran_format::register_with_kit();
        kit::WInitialise("");
        kit::WindowOpen(7, 10, 10, 900, 700, 0, "Dialogs");
    }
    void TearDown() override { end_test(); }

    // Values of the length the programs put: numbers in their formats, a
    // unit or a computed text in an empty label, lists with their entries.
    static void fill(const kit::dialog_template& t) {
        for (const auto& c : t.controls) {
            switch (c.kind) {
                case control_kind::static_text:
                case control_kind::centred_text:
                    if (c.text.empty()) kit::WDialogPutString(c.id, "=> Plot height = 1234.5 cm");
                    break;
                case control_kind::edit:
                    if (c.text.empty()) kit::WDialogPutString(c.id, "line10_inloop");
                    break;
                case control_kind::real:
                case control_kind::double_real:
                    kit::WDialogPutString(c.id, "-12345.6");
                    break;
                case control_kind::integer:
                case control_kind::spin: {
                    const double lo = std::isfinite(c.low) ? c.low : -360, hi = std::isfinite(c.high) ? c.high : 360;
                    kit::WDialogRangeInteger(c.id, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
                    kit::WDialogPutInteger(c.id, static_cast<int32_t>(hi));
                    break;
                }
                case control_kind::combo:
                case control_kind::list_box:
                    if (c.items.empty()) kit::WDialogPutMenu(c.id, {"Coincident-Loop", "Fixed-Loop", "ft"}, 3, 1);
                    break;
                case control_kind::grid:
                    for (int col = 1; col <= 8; ++col)
                        for (int row = 1; row <= 3; ++row) kit::WGridPutCellString(c.id, col, row, "12345.6");
                    (void)kit::InfoError(kit::ErrorCode);  // columns of other kinds refuse text
                    break;
                default:
                    break;
            }
        }
        EXPECT_EQ(kit::InfoError(kit::ErrorCode), 0) << t.owner << " " << t.id;
    }

    // The widgets of a template's controls, in the template's order (a
    // number may serve several texts): the host's children named by number.
    static std::vector<QWidget*> widgets_of(QWidget* host, const kit::dialog_template& t) {
        std::vector<QWidget*> named;
        for (QObject* o : host->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            bool number = false;
            if (w) w->objectName().toInt(&number);
            if (number) named.push_back(w);
        }
        std::vector<QWidget*> out(t.controls.size(), nullptr);
        size_t k = 0;
        for (size_t i = 0; i < t.controls.size(); ++i) {
            while (k < named.size() && named[k]->objectName() != QString::number(t.controls[i].id)) ++k;
            if (k < named.size()) out[i] = named[k++];
        }
        return out;
    }

    // Whole, apart and inside, each text beside its field: what the user
    // sees of the controls of template t on `host` (a dialog or a tab page).
    static void check(QWidget* host, const kit::dialog_template& t, const std::string& where) {
        const auto ws = widgets_of(host, t);
        std::vector<shown> cs;
        for (size_t i = 0; i < ws.size(); ++i)
            if (ws[i] && ws[i]->isVisible()) cs.push_back({t.controls[i].id, t.controls[i].kind, ws[i]});
        const QRect room = host->rect();
        for (size_t i = 0; i < cs.size(); ++i) {
            const QRect a = cs[i].w->geometry();
            EXPECT_TRUE(room.contains(a)) << where << ": control " << cs[i].id << " reaches out of its dialog";
            const QSize n = need(cs[i].w);
            EXPECT_GE(a.width(), n.width()) << where << ": control " << cs[i].id << " narrower than it needs";
            EXPECT_GE(a.height(), n.height()) << where << ": control " << cs[i].id << " lower than it needs";
            if (auto* e = qobject_cast<QLineEdit*>(cs[i].w)) {
                // Whole, up to fifty characters (a longer text scrolls in its field).
                const int text = std::min(e->fontMetrics().horizontalAdvance(e->text()),
                                          50 * e->fontMetrics().horizontalAdvance(QChar('x')));
                EXPECT_LE(text + 8, a.width()) << where << ": the text of field " << cs[i].id << " is cut";
            }
            for (size_t j = i + 1; j < cs.size(); ++j) {
                const QRect b = cs[j].w->geometry();
                const bool frame_i = cs[i].kind == control_kind::group_box,
                           frame_j = cs[j].kind == control_kind::group_box;
                if (frame_i || frame_j) {
                    // A frame holds a control or stays clear of it.
                    const QRect& f = frame_i ? a : b;
                    const QRect& o = frame_i ? b : a;
                    EXPECT_TRUE(f.contains(o) || !f.intersects(o))
                        << where << ": controls " << cs[i].id << " and " << cs[j].id << " cross";
                    continue;
                }
                EXPECT_FALSE(a.intersects(b)) << where << ": controls " << cs[i].id << " and " << cs[j].id
                                              << " overlap";
            }
        }

        // Each text of the resource shows whole; a label the resource puts on
        // the row of the field after it stands on that row, before the field,
        // with no other control between them.
        const kit::unit_plan plan = kit::dialog_plan(t);
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const auto& c = t.controls[i];
            if (c.kind != control_kind::static_text && c.kind != control_kind::centred_text) continue;
            if (c.flags & kit::ctl_hidden) continue;
            auto* label = qobject_cast<QLabel*>(ws[i]);
            ASSERT_NE(label, nullptr) << where << ": label " << c.id << " is not made";
            EXPECT_TRUE(label->isVisible()) << where << ": label " << c.id << " is not shown";
            if (label->text().isEmpty()) continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << where << ": label " << c.id << " is cut";
            if (i + 1 >= t.controls.size() || !kit::takes_label(t.controls[i + 1].kind)) continue;
            const auto& f = t.controls[i + 1];
            const kit::unit_box lu = plan.boxes[i], fu = plan.boxes[i + 1];
            if (!(lu.y < fu.y + fu.h && fu.y < lu.y + lu.h && lu.x < fu.x)) continue;
            QWidget* field = ws[i + 1];
            ASSERT_NE(field, nullptr) << where << ": field " << f.id << " is not made";
            const QRect l = label->geometry(), r = field->geometry();
            EXPECT_TRUE(l.top() <= r.bottom() && r.top() <= l.bottom())
                << where << ": label " << c.id << " is not on the row of field " << f.id;
            EXPECT_LT(l.right(), r.left()) << where << ": label " << c.id << " is not before field " << f.id;
            for (const auto& o : cs) {
                const QRect g = o.w->geometry();
                if (o.w == label || o.w == field || o.kind == control_kind::group_box) continue;
                const bool between =
                    g.left() > l.right() && g.right() < r.left() && g.top() <= r.bottom() && r.top() <= g.bottom();
                EXPECT_FALSE(between) << where << ": control " << o.id << " stands between label " << c.id
                                      << " and field " << f.id;
            }
        }
    }

    // The dialog and each page of its tab controls.
    static void check_all(QDialog* dlg, const kit::dialog_template& t, const std::string& where) {
        check(dlg, t, where);
        const auto ws = widgets_of(dlg, t);
        for (size_t i = 0; i < t.controls.size(); ++i) {
            auto* tabs = qobject_cast<QTabWidget*>(ws[i]);
            const auto& pages = t.controls[i].pages;
            for (int p = 0; tabs && p < tabs->count() && p < static_cast<int>(pages.size()); ++p) {
                const auto* page = kit::find_dialog(t.owner, pages[static_cast<size_t>(p)]);
                if (!page) continue;
                tabs->setCurrentIndex(p);
                // A page shown for the first time is laid out over a few
                // events, later on a busy machine: check it once its
                // controls' places hold still.
                QWidget* shown_page = tabs->widget(p);
                const auto places = [shown_page] {
                    std::vector<QRect> r{shown_page->rect()};
                    for (const auto* w : shown_page->findChildren<QWidget*>()) r.push_back(w->geometry());
                    return r;
                };
                auto last = places();
                settle([&] {
                    auto now = places();
                    const bool still = now == last;
                    last = std::move(now);
                    return still;
                }, 2000);
                check(shown_page, *page, where + " page \"" + page->caption + "\"");
            }
            if (tabs) tabs->setCurrentIndex(0);
        }
    }

    static void shoot(QDialog* dlg, const std::string& name) {
        const char* dir = std::getenv("KIT_QT_SHOTS");
        if (!dir || !*dir) return;
        dlg->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }

    static void open_every_dialog(const std::string& which) {
        const program& p = programs.at(which);
        kit::set_resource_owner(p.name);
        const auto skip = parts_of_others();
        int opened = 0;
        for (const auto& [owner, ids] : p.owners) {
            for (const auto* t : kit::registered_dialogs()) {
                if (t->owner != owner || skip.count({t->owner, t->id})) continue;
                if (!ids.empty() && std::find(ids.begin(), ids.end(), t->id) == ids.end()) continue;
                const std::string where = which + " " + owner + " " + std::to_string(t->id) + " \"" + t->caption + "\"";
                SCOPED_TRACE(where);
                open_one(*t, where, std::string(p.name) + "_" + owner + "_" + std::to_string(t->id));
                ++opened;
            }
        }
        EXPECT_GT(opened, 0) << which << " shows no dialog";
    }

    static void open_one(const kit::dialog_template& t, const std::string& where, const std::string& shot) {
        // The pages of a tab control are loaded (and filled) first.
        std::vector<int> pages;
        for (const auto& c : t.controls) pages.insert(pages.end(), c.pages.begin(), c.pages.end());
        for (int page : pages) {
            kit::WDialogLoad(t.owner, page);
            fill(*kit::find_dialog(t.owner, page));
        }
        kit::WDialogLoad(t.owner, t.id);
        ASSERT_EQ(kit::InfoError(kit::ErrorCode), 0) << where;
        fill(t);
        kit::WDialogShow(-1, -1, 0, kit::show_modeless);
        QDialog* dlg = kit::qt::dialog_widget(t.id);
        ASSERT_NE(dlg, nullptr) << where;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg)) << where;
        settle([] { return false; }, 20);

        check_all(dlg, t, where);
        shoot(dlg, shot);

        // Enlarged, the fields take the room and everything stays apart.
        EXPECT_GT(dlg->maximumWidth(), dlg->width() + 200) << where << ": cannot be made wider";
        EXPECT_GT(dlg->maximumHeight(), dlg->height() + 150) << where << ": cannot be made taller";
        std::map<QWidget*, int> widths;
        for (QWidget* w : dlg->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                widths[w] = w->width();
        const QSize bigger = dlg->size() + QSize(200, 150);
        dlg->resize(bigger);
        ASSERT_TRUE(settle([&] { return dlg->size() == bigger; }, 3000)) << where;
        check_all(dlg, t, where + " (enlarged)");
        for (const auto& [w, before] : widths) {
            bool number = false;
            w->objectName().toInt(&number);
            if (number) {
                EXPECT_GT(w->width(), before) << where << ": field " << w->objectName().toStdString()
                                              << " kept its width";
            }
        }
        shoot(dlg, shot + "_enlarged");

        kit::WDialogUnload();
        for (size_t k = 0; k < pages.size(); ++k) kit::WDialogUnload();
        EXPECT_EQ(kit::WInfoDialog(kit::CurrentDialog), 0) << where;
    }
};

TEST_F(QtDialogLayout, Kaspero) { open_every_dialog("Kaspero"); }
TEST_F(QtDialogLayout, Braxenol) { open_every_dialog("Braxenol"); }
TEST_F(QtDialogLayout, Veltris) { open_every_dialog("Veltris"); }
TEST_F(QtDialogLayout, Quola) { open_every_dialog("Quola"); }
TEST_F(QtDialogLayout, Mirso) { open_every_dialog("Mirso"); }
TEST_F(QtDialogLayout, Pantero) { open_every_dialog("Pantero"); }
TEST_F(QtDialogLayout, Lumdra) { open_every_dialog("Lumdra"); }

}  // namespace
