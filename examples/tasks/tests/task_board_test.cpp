// The task list's logic, tested without a window: a model loaded with the runtime's and the
// application's styles, driven with the same events the desktop view would send.

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "model/app.h"
#include "task_board.h"

namespace {

// Each scenario builds a fresh application model with start(), sends it event strings through
// dispatch(), and compares the model's lists, hidden nodes, text overrides and input values with
// what the task board should have published. The `Saved` map plays the part of the disk: a second
// start() on the same map is a restart. Results go through check(), which adds to `failures`, and
// that count decides the exit status.
int failures = 0;

// A failed check is counted and the run goes on, so one run reports every failure.
void check(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

// The store as the runtime would keep it between starts.
using Saved = std::map<std::string, std::string>;

// The store hook keeps a reference to `saved`, so the map has to outlive the returned application.
std::unique_ptr<Pelora::PApp> start(Saved& saved)
{
    auto app = std::make_unique<Pelora::PApp>();
    const bool loaded = app->load(RUNTIME_ASSETS "/themes", RUNTIME_ASSETS "/styles",
                                  "Light (quelbarworksllc)", {APP_STYLES});
    check(loaded, "the styles and themes load");
    // The saved values have to be in place before install(), which reads the tasks and the filter
    // straight away.
    app->store = saved;
    // An empty value erases its key; the board writes one for an empty task list and for the "all"
    // filter.
    app->set_store_hook([&saved](const std::string& key, const std::string& value) {
        if (value.empty())
            saved.erase(key);
        else
            saved[key] = value;
    });
    Tasks::install(*app);
    app->render();
    return app;
}

// These are the rows the current filter lets through, not all the board's tasks.
const std::vector<Pelora::ListEntry>& shown(Pelora::PApp& app)
{
    return app.lists[Tasks::list_name];
}

// The text goes in first because the button's handler reads the title from the model's input
// values.
void add(Pelora::PApp& app, const std::string& title)
{
    app.dispatch(Tasks::Paths::title_field, "input:" + title);
    app.dispatch(Tasks::Paths::add_button, "click");
    app.render();
}

// row("t1", "Done Box") gives "Tasks/Content/Task List/t1/Done Box", the path under which
// publish() registers the check box's handler.
std::string row(const std::string& id, const std::string& part)
{
    return Tasks::Paths::task_list + "/" + id + "/" + part;
}

}  // namespace

int main()
{
    Saved saved;
    {
        auto app = start(saved);
        check(shown(*app).empty(), "a first start shows no tasks");
        check(!app->hidden.count(Tasks::Paths::empty_note), "an empty list shows the note");

        add(*app, "  Buy milk ");
        // A blank title returns before an id is handed out, so the next task is t2, not t3.
        add(*app, "   ");
        check(shown(*app).size() == 1, "a title adds one task, white space alone adds none");
        check(shown(*app)[0].fields.at("title") == "Buy milk", "the title is trimmed");
        check(shown(*app)[0].fields.at("done") == "0", "a new task is open");
        check(app->input_values[Tasks::Paths::title_field].empty(), "adding empties the title field");
        check(app->hidden.count(Tasks::Paths::empty_note) == 1, "a task hides the empty note");

        add(*app, "Call Anna");
        app->dispatch(row("t1", "Done Box"), "click");
        app->render();
        check(shown(*app)[0].fields.at("done") == "1", "ticking the check box marks the task done");
        check(app->text_overrides[Tasks::Paths::count] == "1 open, 1 done", "the count follows");

        app->dispatch(Tasks::Paths::filter, "select:open");
        app->render();
        check(shown(*app).size() == 1 && shown(*app)[0].id == "t2", "the Open filter shows open tasks only");
        app->dispatch(Tasks::Paths::filter, "select:done");
        app->render();
        check(shown(*app).size() == 1 && shown(*app)[0].id == "t1", "the Done filter shows done tasks only");
        // Back to "all", since under "done" the list holds no row for t2 whose button could be
        // clicked.
        app->dispatch(Tasks::Paths::filter, "select:all");
        app->render();

        // The row's delete button carries the intent "list:delete".
        app->dispatch(row("t2", "Delete Button"), "click");
        app->render();
        check(shown(*app).size() == 1 && shown(*app)[0].id == "t1", "a row's delete button removes its task");
        // Only t1 is left in the list, so the tasks alone would lead to t2 again; the last number
        // kept in the store, 2, makes it t3.
        add(*app, "Post the letter");
        check(shown(*app).back().id == "t3", "ids are never reused, even after a delete");
    }
    {
        // The map now holds t1, done, and t3.
        auto app = start(saved);
        check(shown(*app).size() == 2, "after a restart the tasks are back");
        check(shown(*app)[0].fields.at("done") == "1", "and the done one is still done");
    }
    {
        Saved garbage{{"tasks.items", "not json"}};
        auto app = start(garbage);
        check(shown(*app).empty(), "a damaged store gives an empty list rather than a crash");
    }
    const auto twice =
        Tasks::TaskBoard::from_json(R"([{"id":"a","title":"x"},{"id":"a","title":"y"},{"title":"z"}])");
    check(twice.size() == 1 && twice[0].title == "x",
          "a stored list keeps one task per id and skips tasks without one");

    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
