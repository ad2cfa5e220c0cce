/*
 * Turns a DOT text into Graphviz's "plain" text behind a C interface. LayoutGraph makes a context
 * for the one call from the plug-ins linked in, reads, lays out and renders the graph, and frees
 * all but the answer. The caller owns that answer until it hands it to DeleteOutputGraph.
 */
#include "layoutbridge/layoutbridge.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <cstdlib>

extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_neato_layout_LTX_library;
extern gvplugin_library_t gvplugin_core_LTX_library;

// The plug-ins built in, so that none has to be found on disk.
__attribute__((visibility("default"))) lt_symlist_t lt_preloaded_symbols[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {nullptr, nullptr},
};

__attribute__((visibility("default"))) int LayoutGraph(const char* Engine, const char* Graph, char** Result)
{
    if (!Result)
        return -1;
    *Result = nullptr;
    if (!Engine || !Graph)
        return -1;
    GVC_t* context = gvContextPlugins(lt_preloaded_symbols, 0);
    if (!context)
        return -1;
    int status = -1;
    // A text Graphviz cannot read gives no graph; the answer then stays null.
    if (Agraph_t* graph = agmemread(Graph)) {
        if (gvLayout(context, graph, Engine) == 0) {
            unsigned int length = 0;
            if (gvRenderData(context, graph, "plain", Result, &length) != 0)
                *Result = nullptr;
            // The layout goes before the graph it is attached to, and the graph before the
            // context.
            gvFreeLayout(context, graph);
        }
        agclose(graph);
        status = 0;
    }
    const int freed = gvFreeContext(context);
    // Without an answer the return is -1: the 0 of a graph that was read but not laid out becomes
    // -1 here.
    return *Result ? freed : (status != 0 ? status : -1);
}

__attribute__((visibility("default"))) void DeleteOutputGraph(char* Text)
{
    std::free(Text);
}
}
