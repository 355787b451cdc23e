// The Turtle text of the bundle, generated from the port table and the engine's defaults so that
// names, ranges, defaults and scale points cannot drift from the engine.
#include "lv2/ttl_writer.h"

#include <charconv>
#include <string>
#include <vector>

#include "lv2/plugin_uris.h"
#include "lv2/port_table.h"

namespace plugin {

namespace {

// A Turtle decimal that reads back as exactly this float: the shortest digits that do.
std::string decimal(float value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

// A string literal with quote and backslash escaped.
std::string literal(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

void writePrefixes(std::ostream& out) {
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
           "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";
}

// A port's properties, written between the brackets of its blank node.
using Properties = std::vector<std::string>;

Properties portHead(const char* types, std::uint32_t index, const char* symbol,
                    const std::string& name) {
    return {std::string("a ") + types, "lv2:index " + std::to_string(index),
            "lv2:symbol " + literal(symbol), "lv2:name " + literal(name)};
}

void writePort(std::ostream& out, const Properties& properties, bool last) {
    out << "[\n";
    for (std::size_t i = 0; i < properties.size(); ++i)
        out << "\t\t" << properties[i] << (i + 1 < properties.size() ? " ;\n" : "\n");
    out << (last ? "\t] .\n" : "\t] , ");
}

std::string scalePointList(const std::vector<ScalePoint>& points) {
    std::string text = "lv2:scalePoint ";
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k > 0) text += " ,\n\t\t\t";
        text += "[ rdfs:label " + literal(points[k].label) + " ; rdf:value " +
                decimal(points[k].value) + " ]";
    }
    return text;
}

Properties parameterPort(std::uint32_t index, const ParameterPort& port) {
    Properties properties =
        portHead("lv2:InputPort , lv2:ControlPort", index, port.symbol, port.name);
    const int id = audio::parameterIndex(port.parameter);
    properties.push_back("lv2:default " + decimal(audio::kParameterDefaults[id]));
    properties.push_back("lv2:minimum 0.0");
    properties.push_back("lv2:maximum 1.0");
    if (port.kind == ControlKind::Selector)
        properties.push_back("lv2:portProperty lv2:enumeration");
    const std::vector<ScalePoint> points = scalePoints(port);
    if (!points.empty()) properties.push_back(scalePointList(points));
    return properties;
}

}  // namespace

void writeManifest(std::ostream& out, const BundleInfo& info) {
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
        << "<" << kPluginUri << ">\n"
        << "\ta lv2:Plugin ;\n"
        << "\tlv2:binary <" << info.binary << "> ;\n"
        << "\trdfs:seeAlso <" << info.pluginFile << "> .\n";
}

void writePluginDescription(std::ostream& out, const BundleInfo& info) {
    writePrefixes(out);
    out << "<" << kPluginUri << ">\n"
        << "\ta lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "\tdoap:name \"Kelo VA\" ;\n"
        << "\trdfs:comment \"A 12-voice virtual-analog synthesizer with a 64-step sequencer, "
           "parameter locks and recorded motion.\" ;\n"
        << "\tlv2:minorVersion " << info.minorVersion << " ;\n"
        << "\tlv2:microVersion " << info.microVersion << " ;\n"
        << "\tlv2:requiredFeature urid:map ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , opts:options ;\n"
        << "\topts:supportedOption bufsz:sequenceSize ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tlv2:port ";
    Properties events = portHead("lv2:InputPort , atom:AtomPort", kEventsPort, "events", "Events");
    events.push_back("atom:bufferType atom:Sequence");
    events.push_back("atom:supports midi:MidiEvent , time:Position");
    events.push_back("lv2:designation lv2:control");
    events.push_back("rsz:minimumSize " + std::to_string(kEventsMinimumSize));
    writePort(out, events, false);
    writePort(out, portHead("lv2:OutputPort , lv2:AudioPort", kLeftOutPort, "out_left", "Left"),
              false);
    writePort(out, portHead("lv2:OutputPort , lv2:AudioPort", kRightOutPort, "out_right", "Right"),
              false);
    for (std::uint32_t i = 0; i < audio::kParameterCount; ++i)
        writePort(out, parameterPort(kFirstParameterPort + i, kParameterPorts[i]), false);
    Properties run = portHead("lv2:InputPort , lv2:ControlPort", kSequencerRunPort,
                              kSequencerRunSymbol, kSequencerRunName);
    run.push_back(
        "rdfs:comment \"Runs the pattern at the performance's own tempo in a host "
        "without a transport; a host's transport runs it while the song rolls.\"");
    run.push_back("lv2:default 0");
    run.push_back("lv2:minimum 0");
    run.push_back("lv2:maximum 1");
    run.push_back("lv2:portProperty lv2:toggled");
    writePort(out, run, true);
}

}  // namespace plugin
