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
    // A tree evaluated from scratch: inserted whole, or compared with the last one in full.
    auto take_fresh = [&](RenderNode tree) {
        if (!last_tree)
            patches.push_back({RenderPatch::Insert, tree.path, {}, 0, tree});
        else
            Differ(patches).compare(*last_tree, tree);
        last_tree = std::move(tree);
    };
    if (!layer || !start_evaluation()) {
        take_fresh(RenderNode());  // no root layer: the empty tree build_tree gives
    } else {
        StateStack active(states.begin(), states.end());
        BookLog& log = work.logs[work.stamp & 1];
        const BookLog& previous = work.logs[(work.stamp + 1) & 1];
        log.clear();
        Evaluator evaluator(*this, *style_cache_, log);
        // Lists built afresh leave memos, so the next render keeps their unchanged items.
        evaluator.leave_memos(work);
        const bool incremental = last_tree && last_tree->path == root;
        if (incremental) {
            IncrementalRender(evaluator, work, patches).update_root(*last_tree, layer, active);
        } else {
            RenderNode tree;
            evaluator.build_node(tree, layer, layer->name(), root, active, ItemContext(), nullptr, true);
            take_fresh(std::move(tree));
        }
        // The maps are a function of the log: rewrite them only when it changed (or when
        // something else wrote them since).
        if (!incremental || !work.log_valid || !log.same_as(previous) ||
            list_bindings.size() != work.bindings_written ||
            checkbox_paths.size() != work.checkboxes_written) {
            log.write_to(*this);
            ++work.maps_written;
            work.bindings_written = list_bindings.size();
            work.checkboxes_written = checkbox_paths.size();
        }
        work.log_valid = true;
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
