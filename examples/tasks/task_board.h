#pragma once

// The task list's logic: the tasks themselves, the filter, and how both reach the interface and
// the store. Everything goes through the application model; nothing here knows of Qt.

#include <string>
#include <vector>

#include "model/app.h"

namespace Tasks {

struct Task {
    std::string id;
    std::string title;
    bool done = false;
    std::string created;  // "YYYY-MM-DD HH:MM", UTC
};

// Node paths of the style files' layers that the logic talks to.
namespace Paths {
inline const std::string root = "Tasks";
inline const std::string title_field = "Tasks/Content/Entry Row/Title Field";
inline const std::string add_button = "Tasks/Content/Entry Row/Add Button";
inline const std::string filter = "Tasks/Content/Filter Row/Filter";
inline const std::string count = "Tasks/Content/Filter Row/Count";
inline const std::string task_list = "Tasks/Content/Task List";
inline const std::string empty_note = "Tasks/Content/Empty Note";
}  // namespace Paths

// The name of the model list that the "Task List" layer shows.
inline const std::string list_name = "tasks";

class TaskBoard {
public:
    explicit TaskBoard(Pelora::PApp& app);

    // Reads the saved tasks and filter, and puts everything on screen.
    void start();

    // A title of white space only adds nothing.
    void add(const std::string& title);
    void toggle(const std::string& id);
    void remove(const std::string& id);
    // "all", "open" or "done"; anything else counts as "all".
    void set_filter(const std::string& filter);

    const std::vector<Task>& tasks() const { return tasks_; }

    // The store's text form of a task list, and back; a text that is not such a list gives none.
    static std::string to_json(const std::vector<Task>& tasks);
    static std::vector<Task> from_json(const std::string& text);

private:
    bool shown(const Task& task) const;
    std::string next_id();
    void save();
    void publish();

    Pelora::PApp& app_;
    std::vector<Task> tasks_;
    std::string filter_ = "all";
};

// Wires a board into the model: the handlers for the editor, the buttons, the check boxes and the
// filter. The board lives as long as the handlers that hold it.
void install(Pelora::PApp& app);

}  // namespace Tasks
