#include "task_board.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

namespace Tasks {

namespace {

const char* const store_key = "tasks.items";
const char* const filter_key = "tasks.filter";
const char* const last_id_key = "tasks.last_id";

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string now_text()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

std::string count_text(const std::vector<Task>& tasks)
{
    if (tasks.empty())
        return "No tasks yet";
    const auto done = std::count_if(tasks.begin(), tasks.end(), [](const Task& task) { return task.done; });
    const auto open = static_cast<long>(tasks.size()) - done;
    return std::to_string(open) + " open, " + std::to_string(done) + " done";
}

}  // namespace

TaskBoard::TaskBoard(Pelora::PApp& app) : app_(app) {}

void TaskBoard::start()
{
    tasks_ = from_json(app_.store_get(store_key));
    const std::string saved_filter = app_.store_get(filter_key);
    filter_ = saved_filter.empty() ? "all" : saved_filter;
    app_.set_options(Paths::filter, {{"all", "All"}, {"open", "Open"}, {"done", "Done"}});
    app_.set_selection(Paths::filter, filter_);
    publish();
}

void TaskBoard::add(const std::string& title)
{
    const std::string clean = trimmed(title);
    if (clean.empty())
        return;
    tasks_.push_back({next_id(), clean, false, now_text()});
    save();
    publish();
}

void TaskBoard::toggle(const std::string& id)
{
    for (Task& task : tasks_) {
        if (task.id == id)
            task.done = !task.done;
    }
    save();
    publish();
}

void TaskBoard::remove(const std::string& id)
{
    std::erase_if(tasks_, [&](const Task& task) { return task.id == id; });
    save();
    publish();
}

void TaskBoard::set_filter(const std::string& filter)
{
    filter_ = (filter == "open" || filter == "done") ? filter : "all";
    app_.store_set(filter_key, filter_ == "all" ? "" : filter_);
    publish();
}

bool TaskBoard::shown(const Task& task) const
{
    if (filter_ == "open")
        return !task.done;
    if (filter_ == "done")
        return task.done;
    return true;
}

// Ids name the list's item nodes, so they never repeat, not even after a task is deleted: the
// highest number handed out is kept in the store beside the tasks.
std::string TaskBoard::next_id()
{
    long highest = std::strtol(app_.store_get(last_id_key).c_str(), nullptr, 10);
    for (const Task& task : tasks_) {
        if (task.id.size() > 1 && task.id[0] == 't')
            highest = std::max(highest, std::strtol(task.id.c_str() + 1, nullptr, 10));
    }
    app_.store_set(last_id_key, std::to_string(highest + 1));
    return "t" + std::to_string(highest + 1);
}

void TaskBoard::save()
{
    app_.store_set(store_key, tasks_.empty() ? "" : to_json(tasks_));
}

// Everything the interface shows comes from here: the visible tasks as the model list, the count,
// the note for an empty view, and one handler per visible check box.
void TaskBoard::publish()
{
    std::vector<Pelora::ListEntry> entries;
    for (const Task& task : tasks_) {
        if (!shown(task))
            continue;
        entries.push_back(
            {task.id, {{"title", task.title}, {"done", task.done ? "1" : "0"}, {"created", task.created}}});
    }
    if (entries.empty())
        app_.show(Paths::empty_note);
    else
        app_.hide(Paths::empty_note);
    app_.set_text(Paths::empty_note,
                  filter_ == "done" ? "Nothing done yet." : "Nothing to do. Add a task above.");
    app_.set_text(Paths::count, count_text(tasks_));

    // The check box's "Checked" state follows the task's done field (a "State:" bind), so the
    // state that a click toggles on the node itself is dropped again.
    static const std::string done_box = "/Done Box";
    for (auto it = app_.click_handlers.begin(); it != app_.click_handlers.end();) {
        const bool ours = it->first.starts_with(Paths::task_list + "/") && it->first.ends_with(done_box);
        it = ours ? app_.click_handlers.erase(it) : std::next(it);
    }
    for (const Pelora::ListEntry& entry : entries) {
        const std::string path = Paths::task_list + "/" + entry.id + done_box;
        app_.node_states.erase(path);
        app_.on_click(path, [this, id = entry.id] { toggle(id); });
    }
    app_.set_list(list_name, std::move(entries));
}

std::string TaskBoard::to_json(const std::vector<Task>& tasks)
{
    nlohmann::json list = nlohmann::json::array();
    for (const Task& task : tasks)
        list.push_back(
            {{"id", task.id}, {"title", task.title}, {"done", task.done}, {"created", task.created}});
    return list.dump();
}

std::vector<Task> TaskBoard::from_json(const std::string& text)
{
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    std::vector<Task> tasks;
    if (!list.is_array())
        return tasks;
    std::set<std::string> ids;
    for (const nlohmann::json& item : list) {
        if (!item.is_object())
            continue;
        // Fields of the wrong kind read as missing; a task needs a text id and title.
        const auto field = [&item](const char* name) { return item.value(name, nlohmann::json()); };
        const nlohmann::json id = field("id"), title = field("title"), done = field("done"),
                             created = field("created");
        if (!id.is_string() || !title.is_string())
            continue;
        Task task;
        task.id = id.get<std::string>();
        task.title = title.get<std::string>();
        task.done = done.is_boolean() && done.get<bool>();
        if (created.is_string())
            task.created = created.get<std::string>();
        // A repeated id would make two list items share one node path.
        if (!task.id.empty() && ids.insert(task.id).second)
            tasks.push_back(std::move(task));
    }
    return tasks;
}

void install(Pelora::PApp& app)
{
    app.root = Paths::root;
    auto board = std::make_shared<TaskBoard>(app);

    app.on_click(Paths::add_button, [&app, board] {
        board->add(app.input_values[Paths::title_field]);
        // Empty the field, both in the widget and in the model's copy of its text.
        app.input_values[Paths::title_field].clear();
        app.push_value(Paths::title_field, "");
    });
    app.on_select(Paths::filter, [board](const std::string& value) { board->set_filter(value); });
    // The delete button of each row carries the intent "list:delete".
    app.on_list_action(list_name,
                       [board](const std::string&, const std::string& item, const std::string& field) {
                           if (field == "delete")
                               board->remove(item);
                       });
    board->start();
}

}  // namespace Tasks
