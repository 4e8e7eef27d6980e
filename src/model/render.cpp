// PApp::render: the last tree brought up to date in place, or a fresh tree compared with the
// previous one, as an ordered list of patches.

#include "model/app.h"
#include "model/diff.h"
#include "model/incremental_render.h"

namespace Pelora {

std::vector<RenderPatch> PApp::render()
{
    std::vector<RenderPatch> patches;
    RenderWorkspace& work = *workspace_;
    work.begin_render(*this);
    const Layers::LLayer* layer = engine.find_layer(root);
    if (last_tree && layer && last_tree->path == root && start_evaluation()) {
        StateStack active(states.begin(), states.end());
        BookLog& log = work.logs[work.stamp & 1];
        const BookLog& previous = work.logs[(work.stamp + 1) & 1];
        log.clear();
        Evaluator evaluator(*this, *style_cache_, log);
        IncrementalRender(evaluator, work, patches).update_root(*last_tree, layer, active);
        // The maps are a function of the log: rewrite them only when it changed (or when
        // something else wrote them since).
        if (!work.log_valid || !log.same_as(previous) || list_bindings.size() != work.bindings_written ||
            checkbox_paths.size() != work.checkboxes_written) {
            log.write_to(*this);
            ++work.maps_written;
            work.bindings_written = list_bindings.size();
            work.checkboxes_written = checkbox_paths.size();
        }
        work.log_valid = true;
    } else {
        RenderNode tree = build_tree();
        if (!last_tree)
            patches.push_back({RenderPatch::Insert, tree.path, {}, 0, tree});
        else
            Differ(patches).compare(*last_tree, tree);
        last_tree = std::move(tree);
    }
    for (auto& [path, value] : pending_values) {
        RenderNode node;
        node.text = std::move(value);
        patches.push_back({RenderPatch::SetValue, std::move(path), {}, 0, std::move(node)});
    }
    pending_values.clear();
    return patches;
}

}  // namespace Pelora
