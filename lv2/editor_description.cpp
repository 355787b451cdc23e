// The editor's Turtle text, its port notifications generated from the parameter table.
#include "lv2/editor_description.h"

#include "lv2/plugin_uris.h"
#include "lv2/port_numbers.h"
#include "lv2/ttl_text.h"

namespace lv2 {

namespace {

// Writes two pieces of Turtle about the editor to a stream the caller supplies: a manifest entry
// and a fuller description. The manifest entry declares only the ui prefix, so the text written
// before it must already declare rdfs; the description declares each prefix it uses and can stand
// alone. The port notifications form one comma-separated list, a bracketed node per call, and the
// last flag decides whether a node continues the list or ends the whole statement with a full
// stop.
void writeNotification(std::ostream& out, const char* symbol, const char* protocol, bool last) {
    out << "[\n\t\tui:plugin <" << kPluginUri << "> ;\n\t\tlv2:symbol " << ttlString(symbol)
        << " ;\n\t\tui:protocol " << protocol << "\n\t]" << (last ? " .\n" : " , ");
}

}  // namespace

void writeEditorManifest(std::ostream& out, const std::string& binary,
                         const std::string& editorFile) {
    out << "\n@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << "<" << kPluginUri << ">\n"
        << "\tui:ui <" << kEditorUri << "> .\n\n"
        << "<" << kEditorUri << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\tui:binary <" << binary << "> ;\n"
        << "\trdfs:seeAlso <" << editorFile << "> .\n";
}

void writeEditorDescription(std::ostream& out) {
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n"
        << "<" << kEditorUri << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\trdfs:label \"Kelo VA panel\" ;\n"
        << "\tlv2:requiredFeature ui:parent , urid:map ;\n"
        << "\tlv2:optionalFeature ui:touch , ui:idleInterface , opts:options ;\n"
        << "\tlv2:extensionData ui:idleInterface ;\n"
        << "\tui:portNotification ";
    // These entries pass false, so each ends in a comma and leaves the list open for the notify
    // port, which has to come last.
    for (const plugin::ParameterAddress address : plugin::kPanelOrder)
        writeNotification(out, plugin::symbolOf(address), "ui:floatProtocol", false);
    writeNotification(out, kNotifySymbol, "atom:eventTransfer", true);
}

}  // namespace lv2
