// Editor widget: the floating placeholder, typed text reported through real key events, model
// values that never overwrite typing, the focus-out restore, the leading icon, multi-line mode
// and the geometry inside the node's padding.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/editor_widget.h"
#include "real_input.h"
#include "support/qt_print.h"
#include "svg/icon_files.h"
#include "svg/icon_widget.h"
#include "view_support.h"

namespace Pelora::Desktop {
namespace {

// A shown editor at rest: built from a style, a placeholder and a model value, with the focus
// elsewhere and no placeholder animation under way. The callback captures `this`, so a Probe has
// to stay at the address where it was built; the tests construct each one in place as a local.
struct Probe {
    Probe(const Layers::ComputedStyle& style, const std::string& placeholder, const std::string& value,
          QSize size = {300, 56})
    {
        // Hooked up before configure, so that a report caused by the initial value would also land
        // in `changes`. Tests that expect an empty list rely on this.
        widget.on_change = [this](const std::string& text) { changes.push_back(text); };
        widget.set_style(style);
        // The last argument is true for a widget's first configuration; the later calls in these
        // tests pass false.
        widget.configure(style, placeholder, value, true);
        widget.resize(size);
        widget.show();
        // Showing the window hands the field the focus; each test starts from an unfocused one.
        Input::focus(&elsewhere);
        // Moving the focus can start the placeholder on its way, so the animation is ended here
        // and the tests read final positions.
        finish_animation();
    }
    // Lets the placeholder animation reach its end without waiting for it.
    void finish_animation()
    {
        // Setting the time of a running animation to its full duration applies the end value at
        // once and stops it, with no event loop involved. An animation that is not running is left
        // alone.
        QVariantAnimation* animation = widget.placeholder_animation;
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }

    EditorWidget widget;
    QWidget elsewhere;  // takes the focus away from the editor
    // Reported texts in order, each one the whole content of the field and not just the typed
    // character.
    std::vector<std::string> changes;
};

// With the border of 1 the inner margins become 11 left, 9 top, 11 right and 7 bottom, which is
// where those numbers in the geometry checks come from. The default font size of 0 stands for
// "none given"; the first test expects 14 pixels for it.
Layers::ComputedStyle padded(double font_size = 0)
{
    Layers::ComputedStyle style;
    style.padding_left = 10;
    style.padding_top = 8;
    style.padding_right = 10;
    style.padding_bottom = 6;
    style.border_thickness = 1;
    style.font_size = font_size;
    return style;
}

// Sets an explicit text colour so that the style sheet and the half-opaque hint colour of the text
// area can be checked against known components.
Layers::ComputedStyle multi_line()
{
    Layers::ComputedStyle style = padded(15);
    style.multiline = true;
    style.text_color = "#ff204060";
    return style;
}

TEST(EditorWidget, PlaceholderShrinksWhenFloated)
{
    struct Case {
        double font_size;
        double small_size;
        int floated_pixels;
        int resting_pixels;
    };
    // The floated size is 0.72 of the font size but not below 9: 20 gives 14.4, 10 would give 7.2
    // and is raised to 9, and 0 falls back to 14 and gives 10.08. Fonts take whole pixels, hence
    // 14, 9 and 10 next to the exact values.
    const Case cases[] = {{20, 14.4, 14, 20}, {10, 9, 9, 10}, {0, 10.08, 10, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font_size);
        Probe resting(padded(c.font_size), "Name", "");
        EXPECT_DOUBLE_EQ(resting.widget.small_size, c.small_size);
        EXPECT_FALSE(resting.widget.floated);
        EXPECT_EQ(resting.widget.placeholder_label->font().pixelSize(), c.resting_pixels);
        EXPECT_TRUE(resting.widget.placeholder_label->font().italic());
        EXPECT_EQ(resting.widget.placeholder_label->pos(), resting.widget.rest_position);

        // A value alone floats the placeholder; this probe has no focus.
        Probe filled(padded(c.font_size), "Name", "Ada");
        EXPECT_TRUE(filled.widget.floated);
        EXPECT_EQ(filled.widget.placeholder_label->font().pixelSize(), c.floated_pixels);
        EXPECT_TRUE(filled.widget.placeholder_label->font().italic());
        EXPECT_EQ(filled.widget.placeholder_label->pos(), filled.widget.float_position);
        // Only the placeholder shrinks and slants. The typed text keeps the resting size and stays
        // upright.
        EXPECT_EQ(filled.widget.line_edit->font().pixelSize(), c.resting_pixels);
        EXPECT_FALSE(filled.widget.line_edit->font().italic());
    }
}

TEST(EditorWidget, PlaceholderPositionsFollowTheMargins)
{
    Probe probe(padded(16), "Name", "");
    const EditorWidget& w = probe.widget;
    const int full = QFontMetrics(w.line_edit->font()).height();
    // Inner margins: padding plus border, each truncated.
    EXPECT_EQ(w.line_edit->geometry(), QRect(11, 9, 300 - 22, 56 - 16));
    // At rest the placeholder starts 4 pixels inside the field, at 15, and is centred in the full
    // widget height of 56, not in the area between the margins.
    EXPECT_EQ(w.rest_position, QPoint(11 + 4, (56 - full) / 2));
    // Floated, it keeps the same x and sits 3 pixels above the field's top edge, at y 6, so that
    // it moves only vertically.
    EXPECT_EQ(w.float_position, QPoint(11 + 4, 9 - 3));
    // The width is what remains right of the text start: 278 for the field less 4, so 274.
    EXPECT_EQ(w.placeholder_label->size(), QSize(300 - 22 - 4, full));
    EXPECT_EQ(w.line_edit->textMargins().left(), 4);
    EXPECT_GT(w.line_edit->textMargins().top(), 0);

    // A top margin below 4 floats the placeholder to the very top.
    Layers::ComputedStyle tight = padded(16);
    // Padding 2 plus border 1 makes a top margin of 3.
    tight.padding_top = 2;
    Probe close(tight, "Name", "");
    EXPECT_EQ(close.widget.float_position.y(), 0);
}

TEST(EditorWidget, TypingReportsEveryEditAndFloatsThePlaceholder)
{
    Probe probe(padded(), "Name", "");
    Input::focus(probe.widget.line_edit);
    ASSERT_TRUE(probe.widget.line_edit->hasFocus());
    // Focus alone floats it, with the 150 ms animation.
    EXPECT_TRUE(probe.widget.floated);
    // Checked before finish_animation, which would end the run.
    EXPECT_EQ(probe.widget.placeholder_animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(probe.widget.placeholder_animation->duration(), 150);
    EXPECT_EQ(probe.widget.placeholder_animation->easingCurve().type(), QEasingCurve::InOutCubic);
    probe.finish_animation();
    EXPECT_DOUBLE_EQ(probe.widget.progress, 1.0);
    EXPECT_EQ(probe.widget.placeholder_label->pos(), probe.widget.float_position);

    Input::type_text(probe.widget.line_edit, "Ada");
    // One report per key, each carrying the complete text so far.
    EXPECT_EQ(probe.changes, (std::vector<std::string>{"A", "Ad", "Ada"}));
    EXPECT_EQ(probe.widget.line_edit->text(), "Ada");
    // Still floated, so nothing more to animate.
    EXPECT_NE(probe.widget.placeholder_animation->state(), QAbstractAnimation::Running);
}

TEST(EditorWidget, UnchangedModelValueKeepsTypingCaretAndFocus)
{
    Probe probe(padded(), "Name", "model");
    Input::focus(probe.widget.line_edit);
    // The caret goes behind "model" first, so that the typed "led" makes "modelled". The Left key
    // then moves it from 8 to 7, a position that rewriting the text would be likely to lose.
    Input::key_click(probe.widget.line_edit, Qt::Key_End);
    Input::type_text(probe.widget.line_edit, "led");
    Input::key_click(probe.widget.line_edit, Qt::Key_Left);
    ASSERT_EQ(probe.widget.line_edit->text(), "modelled");
    ASSERT_EQ(probe.widget.line_edit->cursorPosition(), 7);

    // The model repeats its last value: nothing in the field moves.
    probe.widget.configure(padded(), "Name", "model", false);
    EXPECT_EQ(probe.widget.line_edit->text(), "modelled");
    EXPECT_EQ(probe.widget.line_edit->cursorPosition(), 7);
    EXPECT_TRUE(probe.widget.line_edit->hasFocus());

    // A new model value is shown, and is not reported back.
    const std::size_t reported = probe.changes.size();
    // The field shows "modelled" and the last applied value is "model", so the decision to write
    // depends on the applied value and not on the text shown: "model" was left alone above,
    // "fresh" replaces the typing.
    probe.widget.configure(padded(), "Name", "fresh", false);
    EXPECT_EQ(probe.widget.line_edit->text(), "fresh");
    EXPECT_EQ(probe.widget.applied, "fresh");
    EXPECT_EQ(probe.changes.size(), reported);
}

TEST(EditorWidget, FirstConfigurationWritesOnlyANonEmptyValue)
{
    Probe empty(padded(), "Name", "");
    EXPECT_EQ(empty.widget.line_edit->text(), "");
    EXPECT_EQ(empty.widget.placeholder_label->text(), "Name");
    Probe filled(padded(), "Name", "start");
    EXPECT_EQ(filled.widget.line_edit->text(), "start");
    // After a configuration both `value` and `applied` hold the model's text, and the initial
    // write is not reported as an edit.
    EXPECT_EQ(filled.widget.value, "start");
    EXPECT_EQ(filled.widget.applied, "start");
    EXPECT_TRUE(filled.changes.empty());
}

TEST(EditorWidget, LeavingAClearedFieldRestoresTheModelValue)
{
    Probe probe(padded(), "Name", "model");
    Input::focus(probe.widget.line_edit);
    // Selecting everything first clears the field in a single edit, so exactly one empty report is
    // expected instead of one for each letter.
    Input::key_click(probe.widget.line_edit, Qt::Key_A, {}, Qt::ControlModifier);
    Input::key_click(probe.widget.line_edit, Qt::Key_Backspace);
    ASSERT_EQ(probe.widget.line_edit->text(), "");
    EXPECT_EQ(probe.changes, std::vector<std::string>{""});

    Input::focus(&probe.elsewhere);
    EXPECT_FALSE(probe.widget.line_edit->hasFocus());
    EXPECT_EQ(probe.widget.line_edit->text(), "model");
    // Unlike a value that comes from the model, the restore is reported. The listener was last
    // told "", so without this second report it would disagree with what the field shows.
    EXPECT_EQ(probe.changes, (std::vector<std::string>{"", "model"}));
    // The focus is gone, but the restored text keeps the placeholder up.
    EXPECT_TRUE(probe.widget.floated);

    // With no model value an empty field stays empty and the placeholder sinks back.
    Probe blank(padded(), "Name", "");
    Input::focus(blank.widget.line_edit);
    blank.finish_animation();
    Input::focus(&blank.elsewhere);
    EXPECT_TRUE(blank.changes.empty());
    // The flag flips as soon as the focus leaves, while the label is still travelling; its
    // position is compared only after the animation is finished.
    EXPECT_FALSE(blank.widget.floated);
    blank.finish_animation();
    EXPECT_EQ(blank.widget.placeholder_label->pos(), blank.widget.rest_position);
}

TEST(EditorWidget, PushedValuesAreShownWithoutAnEcho)
{
    Probe probe(padded(), "Name", "model");
    // Emptying an unfocused field sinks the placeholder at once: progress is already 0 without any
    // call to finish_animation.
    probe.widget.set_value("");
    EXPECT_FALSE(probe.widget.floated);
    EXPECT_DOUBLE_EQ(probe.widget.progress, 0.0);
    probe.widget.set_value("pushed");
    EXPECT_EQ(probe.widget.line_edit->text(), "pushed");
    EXPECT_TRUE(probe.widget.floated);
    EXPECT_DOUBLE_EQ(probe.widget.progress, 1.0);
    EXPECT_NE(probe.widget.placeholder_animation->state(), QAbstractAnimation::Running);
    // set_value changes what is shown but not the record of the model's value, which still holds
    // the text from configure.
    EXPECT_EQ(probe.widget.value, "model");
    EXPECT_EQ(probe.widget.applied, "model");
    EXPECT_TRUE(probe.changes.empty());
}

TEST(EditorWidget, SecretAndReadOnlyFields)
{
    Layers::ComputedStyle style = padded();
    style.secret = true;
    Probe secret(style, "Password", "");
    EXPECT_EQ(secret.widget.line_edit->echoMode(), QLineEdit::Password);
    Input::focus(secret.widget.line_edit);
    Input::type_text(secret.widget.line_edit, "pw");
    // The mask is for display only; the reports carry the real text.
    EXPECT_EQ(secret.changes, (std::vector<std::string>{"p", "pw"}));
    EXPECT_TRUE(secret.widget.floated);
    // The mask character depends on the widget style, so the test only requires that the plain
    // text is not displayed.
    EXPECT_NE(secret.widget.line_edit->displayText(), "pw");

    style.secret = false;
    // The style object is reused, so the secret flag is cleared above before this one is set.
    style.read_only = true;
    Probe fixed(style, "Name", "fixed");
    EXPECT_EQ(fixed.widget.line_edit->echoMode(), QLineEdit::Normal);
    Input::focus(fixed.widget.line_edit);
    Input::type_text(fixed.widget.line_edit, "x");
    EXPECT_EQ(fixed.widget.line_edit->text(), "fixed");
    EXPECT_TRUE(fixed.changes.empty());
}

TEST(EditorWidget, StyleSheetsCarryTheTextColour)
{
    Layers::ComputedStyle style = padded();
    // The alpha comes first in this notation. The components 33, 66 and 99 in hex are the 51, 102
    // and 153 expected in the placeholder's rule, where the opacity is halved.
    style.text_color = "#ff336699";
    Probe coloured(style, "Name", "");
    EXPECT_EQ(coloured.widget.line_edit->styleSheet(),
              "QLineEdit { background: transparent; border: none; color: #ff336699; }");
    EXPECT_EQ(coloured.widget.placeholder_label->styleSheet(),
              "background: transparent; color: rgba(51, 102, 153, 0.5);");
    Probe plain(padded(), "Name", "");
    EXPECT_EQ(plain.widget.line_edit->styleSheet(), "QLineEdit { background: transparent; border: none; }");
    // Without a text colour the line edit gets no colour rule, while the placeholder still gets
    // one. Its components are not fixed here, so only the start of the rule is compared.
    EXPECT_TRUE(
        plain.widget.placeholder_label->styleSheet().startsWith("background: transparent; color: rgba("));
}

TEST(EditorWidget, LeadingIconIndentsTheText)
{
    // The search directories are set by a free function and not on the widget, so they would
    // outlast the probe; the test clears them at its end.
    set_icon_search_dirs({std::string(PELORA_FIXTURES) + "/desktop_widgets/icons"});
    Layers::ComputedStyle style = padded(20);
    style.fill = "#ffffffff";
    style.text_color = "#ffff0000";
    style.source = "search";
    Probe probe(style, "Search", "", {300, 60});
    EditorWidget& w = probe.widget;
    ASSERT_NE(w.icon, nullptr);
    EXPECT_TRUE(w.icon->isVisible());
    EXPECT_EQ(w.icon_size, 23);  // 20 x 1.15, rounded
    // The indent is the icon plus a gap of 8, so 31. It moves the text margin, the resting
    // placeholder and the placeholder's width alike: 35, 46 and 243 below.
    EXPECT_EQ(w.indent, 23 + 8);
    // Centred vertically with integer division: 37 / 2 gives 18.
    EXPECT_EQ(w.icon->geometry(), QRect(11 + 4, (60 - 23) / 2, 23, 23));
    EXPECT_EQ(w.line_edit->textMargins().left(), 31 + 4);
    EXPECT_EQ(w.rest_position.x(), 11 + 31 + 4);
    EXPECT_EQ(w.placeholder_label->width(), 300 - 22 - 31 - 4);
    EXPECT_DOUBLE_EQ(w.icon->opacity(), 0.5);

    // The icon is painted in the text colour at half opacity over the white box.
    const QImage image = w.grab().toImage();
    // Pure red at half opacity over white keeps red at 255 and brings green to about 128. The
    // tolerance on green allows for blending and rounding.
    const QRgb centre = image.pixel(w.icon->geometry().center());
    EXPECT_EQ(qRed(centre), 255);
    EXPECT_NEAR(qGreen(centre), 128, 8);
    EXPECT_EQ(image.pixel(5, 5) & 0xffffff, 0xffffffu);

    // Dropping the source hides the icon and the indent.
    style.source.clear();
    // A plain configure with the changed style is enough to take the icon away; set_style is not
    // called again.
    w.configure(style, "Search", "", false);
    EXPECT_FALSE(w.icon->isVisible());
    EXPECT_EQ(w.indent, 0);
    EXPECT_EQ(w.line_edit->textMargins().left(), 4);
    set_icon_search_dirs({});
}

TEST(EditorWidget, PressAnywhereFocusesTheField)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit;
    auto* editor = new EditorWidget;
    editor->configure(padded(), "Name", "", true);
    editor->setMinimumSize(300, 56);
    layout->addWidget(other);
    layout->addWidget(editor);
    // The order matters: the same editor serves both passes, and once it has become multi-line it
    // does not go back to the single-line field.
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        if (multi)
            editor->configure(multi_line(), "Notes", "", false);
        // Focus is moved away in each pass, so that focus left over from the previous one cannot
        // satisfy the check.
        Input::focus(other);
        ASSERT_TRUE(other->hasFocus());
        // In the padding, outside the inner control.
        Input::mouse_click(editor, QPoint(3, 3));
        // The two pointer types have no common type of their own, so one branch is cast to the
        // base class for the conditional to compile.
        QWidget* field = multi ? static_cast<QWidget*>(editor->text_edit) : editor->line_edit;
        EXPECT_TRUE(field->hasFocus());
    }
}

TEST(EditorWidget, SizeHintsFromLineHeightsAndMargins)
{
    Probe probe(padded(18), "Name", "");
    const EditorWidget& w = probe.widget;
    // Starting from the label's own font keeps the family the widget uses. The slant is removed
    // because the expected height is that of upright fonts.
    QFont small = w.placeholder_label->font();
    small.setItalic(false);
    small.setPixelSize(13);  // 18 x 0.72 = 12.96
    QFont full = small;
    full.setPixelSize(18);
    // The height makes room for a floated line above a full-size one: both line heights, the
    // margins 9 and 7, and 4 more.
    const int expected = QFontMetrics(small).height() + 9 + 7 + QFontMetrics(full).height() + 4;
    EXPECT_EQ(w.sizeHint(), QSize(w.line_edit->sizeHint().width(), expected));
    // A minimum width of 0 lets a layout squeeze the field horizontally, while the height cannot
    // fall below the preferred one.
    EXPECT_EQ(w.minimumSizeHint(), QSize(0, expected));
}

TEST(EditorWidget, MultiLineAreaTakesPlainTextAndReportsIt)
{
    Probe probe(multi_line(), "Notes", "first", {300, 120});
    EditorWidget& w = probe.widget;
    ASSERT_NE(w.text_edit, nullptr);
    EXPECT_TRUE(w.text_edit->isVisible());
    EXPECT_FALSE(w.line_edit->isVisible());
    // The text area shows the hint through its own placeholder text, so the floating label stays
    // hidden in this mode.
    EXPECT_FALSE(w.placeholder_label->isVisible());
    EXPECT_FALSE(w.text_edit->acceptRichText());
    EXPECT_EQ(w.text_edit->toPlainText(), "first");
    EXPECT_EQ(w.text_edit->geometry(), QRect(11, 9, 300 - 22, 120 - 16));
    EXPECT_EQ(w.text_edit->styleSheet(),
              "QTextEdit { background: transparent; border: none; color: #ff204060; }");
    EXPECT_EQ(w.text_edit->font().pixelSize(), 15);
    EXPECT_EQ(w.text_edit->placeholderText(), "Notes");
    const QColor hint = w.text_edit->palette().color(QPalette::Inactive, QPalette::PlaceholderText);
    // rgb() reports an opaque colour, so the comparison covers only the components; the half
    // opacity is checked on its own.
    EXPECT_EQ(hint.rgb(), QColor(0x20, 0x40, 0x60).rgb());
    EXPECT_NEAR(hint.alphaF(), 0.5, 0.01);
    EXPECT_EQ(w.text_edit->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(w.text_edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(probe.changes.empty());

    Input::focus(w.text_edit);
    // The caret is moved to the end explicitly, so that the new line is added after "first".
    w.text_edit->moveCursor(QTextCursor::End);
    Input::key_click(w.text_edit, Qt::Key_Return, "\r");
    Input::type_text(w.text_edit, "ok");
    EXPECT_EQ(w.text_edit->toPlainText(), "first\nok");
    ASSERT_FALSE(probe.changes.empty());
    // Only the last report is compared; the number of reports the line break causes is left open.
    EXPECT_EQ(probe.changes.back(), "first\nok");

    // The unchanged model value leaves the typing alone; a pushed value is not echoed.
    const std::size_t reported = probe.changes.size();
    w.configure(multi_line(), "Notes", "first", false);
    EXPECT_EQ(w.text_edit->toPlainText(), "first\nok");
    w.set_value("pushed");
    EXPECT_EQ(w.text_edit->toPlainText(), "pushed");
    EXPECT_EQ(probe.changes.size(), reported);

    QFont full = w.placeholder_label->font();
    full.setItalic(false);
    full.setPixelSize(15);
    // Room for three full-size lines, the margins 9 and 7, and 8 more. The width hint is 0, so the
    // surrounding layout decides the width.
    EXPECT_EQ(w.sizeHint(), QSize(0, 7 + 3 * QFontMetrics(full).height() + 9 + 8));
}

TEST(EditorWidget, MultiLineWrapReadOnlyAndTheOneWaySwitch)
{
    Layers::ComputedStyle style = multi_line();
    style.wrap = false;
    style.read_only = true;
    std::string log;
    // Sixty lines are far taller than the 120 pixel widget, which gives the vertical scroll bar a
    // range.
    for (int i = 0; i < 60; ++i)
        log += "line " + std::to_string(i) + "\n";
    Probe probe(style, "Log", "", {300, 120});
    EditorWidget& w = probe.widget;
    EXPECT_EQ(w.text_edit->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(w.text_edit->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(w.text_edit->isReadOnly());
    // Read-only stops the user's typing, not the model: the new value is still written.
    w.configure(style, "Log", log, false);
    // Pending layout work runs first, so that the scroll bar's range and position are up to date
    // when they are read.
    QApplication::processEvents();
    QScrollBar* bar = w.text_edit->verticalScrollBar();
    // With an empty range the next check would compare 0 with 0 and prove nothing. With a real one
    // it shows that the area is scrolled to the end of the new text.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Without Multiline the area stays and keeps taking the model's values.
    Layers::ComputedStyle single = padded(15);
    w.configure(single, "Log", "after", false);
    EXPECT_TRUE(w.multiline);
    EXPECT_TRUE(w.text_edit->isVisible());
    EXPECT_FALSE(w.line_edit->isVisible());
    EXPECT_EQ(w.text_edit->toPlainText(), "after");
    EXPECT_TRUE(probe.changes.empty());
}

TEST(EditorWidget, PaintsTheNodeBoxBehindTheField)
{
    Layers::ComputedStyle style = padded();
    style.fill = "#ff0000ff";
    style.radius_top_left = 12;
    Probe probe(style, "Name", "");
    const QImage image = probe.widget.grab().toImage();
    // This point lies in the top padding, above the field that starts at y 9, so the colour there
    // is the node's own fill. The mask drops the alpha byte.
    EXPECT_EQ(image.pixel(150, 3) & 0xffffff, 0x0000ffu);
    // The transparent line edit shows the box through.
    EXPECT_EQ(image.pixel(150, 28) & 0xffffff, 0x0000ffu);
    // The rounding of 12 cuts the fill away from the top left corner.
    EXPECT_NE(image.pixel(0, 0) & 0xffffff, 0x0000ffu);
}

TEST(EditorWidgetInView, TypingReachesTheModelAndPushedValuesDoNotEcho)
{
    // Unlike the tests above, these go through a loaded view: keys reach the model's input
    // handler, and model changes come back to the widget through a render.
    Testing::LoadedView lv("../desktop_widgets/form");
    ASSERT_TRUE(lv.loaded);
    std::vector<std::string> handled;
    lv.model.on_input("App/Name", [&](const std::string& text) { handled.push_back(text); });
    // The view's helper takes "Name" where the model uses the full path "App/Name"; both mean the
    // same node.
    EditorWidget* editor = lv.node("Name").as<EditorWidget>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(lv.node("Name").box(), editor);
    EXPECT_EQ(editor->objectName(), "Name");
    EXPECT_EQ(editor->placeholder_label->text(), "Name");

    Input::focus(editor->line_edit);
    Input::type_text(editor->line_edit, "Ada");
    EXPECT_EQ(handled, (std::vector<std::string>{"A", "Ad", "Ada"}));
    EXPECT_EQ(lv.model.input_values["App/Name"], "Ada");
    // Typing coalesces into one deferred render.
    EXPECT_TRUE(lv.view->render_pending());
    // The deferred render is run here, so that the push below starts with nothing pending.
    lv.settle();
    EXPECT_FALSE(lv.view->render_pending());

    lv.model.push_value("App/Name", "pushed");
    lv.render();
    // The same pointer means that the node kept its widget and was not rebuilt.
    EXPECT_EQ(lv.node("Name").as<EditorWidget>(), editor);
    EXPECT_EQ(editor->line_edit->text(), "pushed");
    // Still the three typed reports; the pushed text did not come back as input.
    EXPECT_EQ(handled.size(), 3u);
}

TEST(EditorWidgetInView, FocusAndCaretSurviveUpdatesOfTheNode)
{
    Testing::LoadedView lv("../desktop_widgets/form");
    ASSERT_TRUE(lv.loaded);
    EditorWidget* editor = lv.node("Name").as<EditorWidget>();
    ASSERT_NE(editor, nullptr);
    Input::focus(editor->line_edit);
    Input::type_text(editor->line_edit, "hello");
    Input::key_click(editor->line_edit, Qt::Key_Left);
    Input::key_click(editor->line_edit, Qt::Key_Left);
    // Typing leaves a render pending. Running it here shows that it keeps the caret, at 5 - 2 = 3,
    // and leaves the state change below as the only cause of the next one.
    lv.settle();
    ASSERT_EQ(editor->line_edit->cursorPosition(), 3);

    // A state change restyles the node in place; its value is unchanged, so the typing stays.
    lv.model.toggle_state("App/Name", "Active");
    lv.render();
    ASSERT_EQ(lv.node("Name").as<EditorWidget>(), editor);
    // Proves that the restyle really took place; otherwise the unchanged text, caret and focus
    // below would say nothing.
    EXPECT_EQ(editor->node_style->fill, "#ff404040");
    EXPECT_EQ(editor->line_edit->text(), "hello");
    EXPECT_EQ(editor->line_edit->cursorPosition(), 3);
    EXPECT_TRUE(editor->line_edit->hasFocus());
}

}  // namespace
}  // namespace Pelora::Desktop
