// The Turtle text of the bundle, generated from the parameter table, the ports' numbers and the
// engine's defaults so that names, ranges, defaults and scale points cannot drift from the engine.
#include "lv2/ttl_writer.h"

#include <string>
#include <vector>

#include "lv2/plugin_uris.h"
#include "lv2/port_numbers.h"
#include "lv2/reported_properties.h"
#include "lv2/ttl_text.h"

namespace lv2 {

namespace {

std::string decimal(float value) {
    return ttlDecimal(value);
}

std::string literal(const std::string& text) {
    return ttlString(text);
}

// Has to come before any other text of the plugin's file, because the statements after it use
// these short names. The manifest does not call this; it writes its own three prefixes.
void writePrefixes(std::ostream& out) {
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
           "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
           "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
           "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
           "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n\n";
}

// A port's properties, written between the brackets of its blank node.
using Properties = std::vector<std::string>;

// Gives the section's name with its angle brackets, built from its symbol. The ports' pg:group
// lines and the definitions in writeGroups both come from here, so the two ends of the link stay
// the same.
std::string groupUri(const plugin::PanelSection& group) {
    return std::string("<") + kPluginUri + ":group:" + group.symbol + ">";
}

// The part each port begins with: types, index, symbol and name, and the panel section if it has
// one. Callers append their own properties to the returned list and pass it to writePort, which
// adds the punctuation.
Properties portHead(const char* types, std::uint32_t index, const char* symbol,
                    const std::string& name) {
    Properties properties = {std::string("a ") + types, "lv2:index " + std::to_string(index),
                             "lv2:symbol " + literal(symbol), "lv2:name " + literal(name)};
    // A null section means that the port belongs to no group, and the pg:group line is then left
    // out.
    if (const plugin::PanelSection* group = plugin::sectionOf(addressOfPort(index)))
        properties.push_back("pg:group " + groupUri(*group));
    return properties;
}

// Writes one entry of the list that "lv2:port " opens. With last false it ends in a comma and the
// next port must follow; with last true it ends in a full stop, which also closes the plugin's
// whole statement. So just the final port may pass true.
void writePort(std::ostream& out, const Properties& properties, bool last) {
    out << "[\n";
    // Semicolons go between properties and not after the last: of three, the first two end in " ;"
    // and the third in a bare line end.
    for (std::size_t i = 0; i < properties.size(); ++i)
        out << "\t\t" << properties[i] << (i + 1 < properties.size() ? " ;\n" : "\n");
    out << (last ? "\t] .\n" : "\t] , ");
}

// Joins the points as the objects of a single lv2:scalePoint, separated by commas. The list must
// not be empty, or the predicate would stand without an object: parameterPort tests for that, and
// patternPort fills its list from an array of names.
std::string scalePointList(const std::vector<plugin::ScalePoint>& points) {
    std::string text = "lv2:scalePoint ";
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k > 0) text += " ,\n\t\t\t";
        text += "[ rdfs:label " + literal(points[k].label) + " ; rdf:value " +
                decimal(points[k].value) + " ]";
    }
    return text;
}

Properties parameterPort(std::uint32_t index, const plugin::ParameterInfo& port) {
    Properties properties =
        portHead("lv2:InputPort , lv2:ControlPort", index, port.symbol, port.name);
    // The port's number and the parameter's id are separate numberings: index goes into the port's
    // head, while id picks the default from the engine's table.
    const int id = audio::parameterIndex(port.parameter);
    properties.push_back("lv2:default " + decimal(audio::kParameterDefaults[id]));
    properties.push_back("lv2:minimum 0.0");
    properties.push_back("lv2:maximum 1.0");
    // The enumeration mark depends on the control's kind, but the scale points below are asked for
    // whatever the kind, so a port can have points without being an enumeration.
    if (port.kind == plugin::ControlKind::Selector)
        properties.push_back("lv2:portProperty lv2:enumeration");
    const std::vector<plugin::ScalePoint> points = plugin::scalePoints(port);
    if (!points.empty()) properties.push_back(scalePointList(points));
    return properties;
}

// The pattern's mode: an enumeration of whole numbers.
Properties patternPort() {
    Properties pattern = portHead("lv2:InputPort , lv2:ControlPort", kPatternPort,
                                  plugin::kPatternSymbol, plugin::kPatternName);
    pattern.push_back(
        "rdfs:comment \"Follow Host: the pattern runs while the song rolls, on its bars and at "
        "its tempo; while the song stands, or in a host without a transport, Sequencer Run runs "
        "it at the performance's own tempo. Free Run: Sequencer Run runs it at the "
        "performance's own tempo, whatever the song does. Off: it stays silent.\"");
    pattern.push_back("lv2:default 0");
    pattern.push_back("lv2:minimum 0");
    // Modes count from 0, so the maximum is one less than the number of names: three names would
    // give 0 to 2.
    pattern.push_back("lv2:maximum " + std::to_string(std::size(plugin::kPatternModeNames) - 1));
    pattern.push_back("lv2:portProperty lv2:integer , lv2:enumeration");
    std::vector<plugin::ScalePoint> points;
    // A mode's value is its place in kPatternModeNames, so reordering the names changes which
    // number on the port selects which mode. The values pass through decimal and come out as 0.0,
    // 1.0 and so on.
    for (std::size_t k = 0; k < std::size(plugin::kPatternModeNames); ++k)
        points.push_back({float(k), plugin::kPatternModeNames[k]});
    pattern.push_back(scalePointList(points));
    return pattern;
}

// Used both in the patch:readable list and as the subject of each parameter's own description, so
// a host can follow one to the other.
std::string parameterUri(const plugin::ParameterInfo& port) {
    std::string uri = "<";
    uri += parameterPropertyUri(port.symbol);
    uri += ">";
    return uri;
}

// What a host may read of what the plugin reports: its parameters, then its other properties
// that are told as a single value.
std::string readableList() {
    std::string list;
    // The separator goes before each entry but the first, which is recognised by the list still
    // being empty.
    for (const plugin::ParameterInfo& port : plugin::kSoundParameters)
        list += (list.empty() ? "" : " ,\n\t\t") + parameterUri(port);
    // These entries begin with a comma unconditionally, which relies on the loop above having put
    // at least one parameter in the list. Properties that are not readable are left out here but
    // still described by writeReportedProperties.
    for (const ReportedProperty& property : kReportedProperties)
        if (property.readable()) list += std::string(" ,\n\t\t<") + property.uri + ">";
    return list;
}

// The parameters as the plugin reports them on its notification output.
void writeParameters(std::ostream& out) {
    // Each parameter is a statement of its own, closed by the full stop after its maximum, so this
    // can run only once the plugin's statement has been ended by the last port.
    for (const plugin::ParameterInfo& port : plugin::kSoundParameters) {
        out << "\n"
            << parameterUri(port) << "\n"
            << "\ta lv2:Parameter ;\n"
            << "\trdfs:label " << literal(port.name) << " ;\n"
            << "\trdfs:comment \"As it plays, locks and motion included.\" ;\n"
            << "\trdfs:range atom:Float ;\n"
            << "\tlv2:minimum 0.0 ;\n"
            << "\tlv2:maximum 1.0 .\n";
    }
}

// The switch has no default, so a compiler that checks enumerations can point out a new type that
// has no case. IntVector breaks out to the return at the end, which also keeps the function from
// running off its end.
const char* atomType(ReportedType type) {
    switch (type) {
        case ReportedType::Bool:
            return "atom:Bool";
        case ReportedType::Int:
            return "atom:Int";
        case ReportedType::Double:
            return "atom:Double";
        case ReportedType::String:
            return "atom:String";
        case ReportedType::IntVector:
            break;
    }
    return "atom:Vector";
}

// The plugin's other reported properties, and the units of its own they count in.
void writeReportedProperties(std::ostream& out) {
    for (const ReportedProperty& property : kReportedProperties) {
        out << "\n<" << property.uri << ">\n"
            << (property.readable() ? "\ta lv2:Parameter ;\n" : "\ta rdf:Property ;\n")
            << "\trdfs:label " << literal(property.label) << " ;\n"
            << "\trdfs:comment " << literal(property.comment) << " ;\n";
        // Only Int and Double properties get a range; for the other types the minimum and maximum
        // are not written. Int bounds lose any fraction, and Double bounds are narrowed to float
        // first, so a bound of 0.1 is written as 0.1 in the float's shortest digits.
        if (property.type == ReportedType::Int) {
            out << "\tlv2:minimum " << int(property.minimum) << " ;\n"
                << "\tlv2:maximum " << int(property.maximum) << " ;\n";
        } else if (property.type == ReportedType::Double) {
            out << "\tlv2:minimum " << decimal(float(property.minimum)) << " ;\n"
                << "\tlv2:maximum " << decimal(float(property.maximum)) << " ;\n";
        }
        if (property.unit != nullptr) out << "\tunits:unit <" << property.unit << "> ;\n";
        // The range comes last because it is written for every property and carries the closing
        // full stop; the optional lines above can then be absent without breaking the statement.
        out << "\trdfs:range " << atomType(property.type) << " .\n";
    }
    // The units go in the same file as the properties that refer to them. A unit's name serves
    // both as its label and as the symbol shown beside a value.
    for (const ReportUnit* unit : kReportUnits) {
        out << "\n<" << unit->uri << ">\n"
            << "\ta units:Unit ;\n"
            << "\trdfs:label " << literal(unit->name) << " ;\n"
            << "\tunits:symbol " << literal(unit->name) << " .\n";
    }
}

// Defines each section that portHead may refer to. A section is written whether or not a port
// belongs to it.
void writeGroups(std::ostream& out) {
    for (const plugin::PanelSection& group : plugin::kPanelSections) {
        out << "\n"
            << groupUri(group) << "\n"
            << "\ta pg:Group ;\n"
            << "\tlv2:symbol " << literal(group.symbol) << " ;\n"
            << "\trdfs:label " << literal(group.name) << " .\n";
    }
}

}  // namespace

// The prefixes stand ahead of both the plugin's entry and the preset entries, which follow in the
// same stream once the plugin's statement is closed. The file names go between angle brackets
// unescaped, so they must already be valid relative references.
void writeManifest(std::ostream& out, const BundleInfo& info) {
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
        << "<" << kPluginUri << ">\n"
        << "\ta lv2:Plugin ;\n"
        << "\tlv2:binary <" << info.binary << "> ;\n"
        << "\trdfs:seeAlso <" << info.pluginFile << "> .\n";
    writePresetManifest(out, info.presets, info.presetFile);
}

// Writes the prefixes, then one long statement about the plugin that stays open until its last
// port, then separate statements for what that one refers to: parameters, reported properties,
// groups and the state key. Nothing that starts a new subject may be written between the first
// port and the last.
void writePluginDescription(std::ostream& out, const BundleInfo& info) {
    writePrefixes(out);
    out << "<" << kPluginUri << ">\n"
        << "\ta lv2:Plugin , lv2:InstrumentPlugin , doap:Project ;\n"
        << "\tdoap:name \"Kelo VA\" ;\n"
        << "\trdfs:comment \"A 12-voice virtual-analog synthesizer with a 64-step sequencer, "
           "parameter locks and recorded motion.\" ;\n"
        << "\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
        << "\tdoap:maintainer [\n\t\tfoaf:name \"Kelo VA developers\"\n\t] ;\n"
        << "\tlv2:minorVersion " << info.minorVersion << " ;\n"
        << "\tlv2:microVersion " << info.microVersion
        << " ;\n"
        // The whole version as a release of the project, for hosts that show a version string.
        << "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " << literal(info.version)
        << "\n\t] ;\n"
        << "\tlv2:requiredFeature urid:map ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , opts:options , work:schedule ;\n"
        << "\topts:supportedOption bufsz:sequenceSize ;\n"
        << "\tlv2:extensionData state:interface , work:interface ;\n"
        << "\tpatch:readable " << readableList() << " ;\n"
        << "\tlv2:port ";
    // The order of the ports in the text carries no meaning, since each entry states its own
    // lv2:index; the numbers must agree with the ones the plugin connects its buffers by.
    Properties events = portHead("lv2:InputPort , atom:AtomPort", kEventsPort, "events", "Events");
    events.push_back("atom:bufferType atom:Sequence");
    events.push_back("atom:supports midi:MidiEvent , time:Position , patch:Message");
    // Marks this as the port on which the host should send its control messages; the notify port
    // below has the same designation for the output direction.
    events.push_back("lv2:designation lv2:control");
    events.push_back("rsz:minimumSize " + std::to_string(kEventsMinimumSize));
    writePort(out, events, false);
    writePort(out, portHead("lv2:OutputPort , lv2:AudioPort", kLeftOutPort, "out_left", "Left"),
              false);
    writePort(out, portHead("lv2:OutputPort , lv2:AudioPort", kRightOutPort, "out_right", "Right"),
              false);
    // One control port for each entry of the parameter table. Run and Pattern are not written by
    // this loop and follow by hand, as they have whole-number ranges in place of 0.0 to 1.0.
    for (const plugin::ParameterInfo& port : plugin::kSoundParameters)
        writePort(out, parameterPort(portOf(port.parameter), port), false);
    Properties run = portHead("lv2:InputPort , lv2:ControlPort", kSequencerRunPort,
                              plugin::kSequencerRunSymbol, plugin::kSequencerRunName);
    run.push_back(
        "rdfs:comment \"Runs the pattern at the performance's own tempo: when Pattern is Free "
        "Run, and when it is Follow Host while the song stands or in a host without a "
        "transport.\"");
    run.push_back("lv2:default 0");
    run.push_back("lv2:minimum 0");
    run.push_back("lv2:maximum 1");
    run.push_back("lv2:portProperty lv2:toggled");
    writePort(out, run, false);
    writePort(out, patternPort(), false);
    Properties notify =
        portHead("lv2:OutputPort , atom:AtomPort", kNotifyPort, kNotifySymbol, "Notify");
    notify.push_back("atom:bufferType atom:Sequence");
    notify.push_back("atom:supports patch:Message");
    notify.push_back("lv2:designation lv2:control");
    notify.push_back("rsz:minimumSize " + std::to_string(kNotifyMinimumSize));
    // The true closes the port list and the plugin's statement. A port added after this one has to
    // take over the true, or the text stops being valid Turtle.
    writePort(out, notify, true);
    writeParameters(out);
    writeReportedProperties(out);
    writeGroups(out);
    // Describes the key under which the state is kept, so that a tool that shows a saved state can
    // label the value and knows that it is a string.
    out << "\n<" << kPatchStateKey << ">\n"
        << "\ta rdf:Property ;\n"
        << "\trdfs:label \"Performance\" ;\n"
        << "\trdfs:comment \"The whole performance (sound, sequence, locks, motion, name) as the "
           "patch file's text, sealed.\" ;\n"
        << "\trdfs:range atom:String .\n";
}

}  // namespace lv2
