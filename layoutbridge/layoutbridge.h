#pragma once

// The layout bridge: lays a DOT graph out with a Graphviz engine and answers in Graphviz's
// "plain" format. The program loads it at run time by name, so it does not link Graphviz itself.

extern "C" {
// Stores the answer (allocated by the library, released with DeleteOutputGraph) in Result; leaves
// Result null and returns a non-zero status when the text cannot be read or laid out.
int LayoutGraph(const char* Engine, const char* Graph, char** Result);
// Releases an answer of LayoutGraph; a null pointer does nothing.
void DeleteOutputGraph(char* Text);
}
