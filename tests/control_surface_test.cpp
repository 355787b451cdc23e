// The control surface through the application object: knob hits, dragging with each travel, the
// recording rule, and the readout in every format.
#include <gtest/gtest.h>

#include <memory>

#include "app/shell/va_app.h"
#include "panel/panel_geometry.h"

namespace {

using app::VaApp;
using audio::VaParameter;
using Section = VaApp::Section;

// Grabs the knob at its centre and moves the pointer to y.
void drag(VaApp& app, const app::KnobSpot& knob, int toY) {
    // The grab takes the knob's centre as the start of the drag, so the travel is knob.y - toY and
    // a smaller y turns the knob up.
    ASSERT_TRUE(app.controls.grabKnobAt(knob.x, knob.y));
    SDL_MouseMotionEvent motion{};
    // handleMouseMotion ignores a move whose state lacks the left button, so without this line the
    // drag would change nothing.
    motion.state = SDL_BUTTON_LMASK;
    motion.y = toY;
    app.handleMouseMotion(motion);
}

// A control is named by section, row and index, where the row tells twin groups apart: row 1 of
// Lfo is LFO 2 and row 1 of Oscillator is OSC 2.
TEST(ControlSurface, EveryKnobDrivesItsParameter) {
    auto app = std::make_unique<VaApp>();
    EXPECT_EQ(app->controls.parameterForControl(Section::Lfo, 1, 3), VaParameter::Lfo2Destination);
    EXPECT_EQ(app->controls.parameterForControl(Section::Oscillator, 1, 0), VaParameter::Osc2Tune);
    EXPECT_EQ(app->controls.parameterForControl(Section::Utility, 0, 3), VaParameter::CrossMod);
    EXPECT_EQ(app->controls.parameterForControl(Section::Mixer, 0, 3), VaParameter::MasterLevel);
    EXPECT_EQ(app->controls.parameterForControl(Section::Filter, 0, 2),
              VaParameter::FilterEnvAmount);
    EXPECT_EQ(app->controls.parameterForControl(Section::Filter, 0, 4), VaParameter::FilterDrive);
    EXPECT_EQ(app->controls.parameterForControl(Section::FilterEnvelope, 0, 3),
              VaParameter::FilterRelease);
    EXPECT_EQ(app->controls.parameterForControl(Section::Delay, 0, 4), VaParameter::DelayStereo);
    // Count is the answer for 'no parameter'. The tempo knob gets it because the tempo is a field
    // of the synth and not a VaParameter, and a section number outside the known ones gets it too.
    EXPECT_EQ(app->controls.parameterForControl(Section::Tempo, 0, 0), VaParameter::Count);
    EXPECT_EQ(app->controls.parameterForControl(static_cast<Section>(12), 0, 0),
              VaParameter::Count);
    EXPECT_NEAR(app->controls.controlValue(Section::Tempo, 0, 0), 90.0f / 270.0f, 1e-6);
}

TEST(ControlSurface, KnobHitAreas) {
    auto app = std::make_unique<VaApp>();
    // The knob's centre is at x 211 and its radius is 43 pixels, so 254 still grabs it and 255
    // does not.
    EXPECT_TRUE(app->controls.grabKnobAt(211 + 43, 234));  // the boundary belongs to the knob
    EXPECT_EQ(app->controls.dragSection, Section::Lfo);
    EXPECT_EQ(app->controls.dragIndex, 0);
    EXPECT_FALSE(app->controls.grabKnobAt(211 + 44, 234));
    EXPECT_FALSE(app->controls.grabKnobAt(1240, 234));  // between the two attack knobs
    EXPECT_TRUE(app->controls.grabKnobAt(1309, 433));
    EXPECT_EQ(app->controls.dragSection, Section::FilterEnvelope);
    EXPECT_EQ(app->controls.dragIndex, 2);
    EXPECT_TRUE(app->controls.grabKnobAt(81, 532));
    EXPECT_EQ(app->controls.dragSection, Section::Lfo);
    EXPECT_EQ(app->controls.dragRow, 1);
    EXPECT_EQ(app->controls.dragIndex, 3);
    // With radius 5 the point (3, 4) gives 9 + 16 = 25, exactly on the edge and inside; (4, 4)
    // gives 32 and is outside.
    EXPECT_TRUE(app->pointInCircle(3, 4, 0, 0, 5));
    EXPECT_FALSE(app->pointInCircle(4, 4, 0, 0, 5));
}

TEST(ControlSurface, DraggingTheCutoffClampsAndComesBack) {
    auto app = std::make_unique<VaApp>();
    ASSERT_TRUE(app->controls.grabKnobAt(947, 400 - 128));  // inside the cutoff's 83-pixel circle
    // The grab has set its own start, so both values are replaced to give the drag known numbers
    // whatever the cutoff stood at.
    app->controls.dragStartY = 400;
    app->controls.dragStartValue = 0.62f;
    app->controls.updateDrag(270);
    EXPECT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 1.0f);
    // Back at the starting height the value is 0.62 again although the move before ran into the
    // limit. Each update reckons from the start of the drag; adding up steps from the clamped 1.0
    // would end below 0.62.
    app->controls.updateDrag(400);
    EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 0.62f);
    // Ticks are milliseconds: the readout has to stay for at least 3.1 seconds after the last
    // move.
    EXPECT_GE(app->controls.readoutUntil, SDL_GetTicks() + 3100);
}

TEST(ControlSurface, TuneAndTempoDragsWithTheirReadouts) {
    auto app = std::make_unique<VaApp>();
    // 28 pixels up add 0.1 to the centred 0.5. Around the centre 0.21 of the travel is 100 cents,
    // so 0.1 is 47.6, shown as 48.
    drag(*app, app::kOscKnobs[0][0], app::kOscKnobs[0][0].y - 28);
    EXPECT_FLOAT_EQ(app->synth.oscillator(0).tune, 0.6f);
    EXPECT_EQ(app->controls.controlReadoutLabel(), "OSC 1 TUNE");
    EXPECT_EQ(app->controls.controlReadoutValue(), "+48 CENT");

    // Starts the drag directly, without a hit test, so the height 730 need not lie on the knob.
    // The start value must be the control's present one or the tempo would jump at the first move.
    app->controls.beginDrag(Section::Tempo, 0, 0, 730,
                            app->controls.controlValue(Section::Tempo, 0, 0));
    // 19 pixels add 0.1 to the starting 90/270, which makes 0.4333; on a span of 270 BPM above 30
    // BPM that is 117 + 30 = 147.
    app->controls.updateDrag(730 - 19);
    EXPECT_FLOAT_EQ(app->synth.tempo, 147.0f);
    EXPECT_EQ(app->controls.controlReadoutLabel(), "TEMPO");
    EXPECT_EQ(app->controls.controlReadoutValue(), "147 BPM");
}

// The first move has neither button nor grab, the second has the button alone. Height 0 is far
// from the knobs, so a drag taking effect by mistake would change the value plainly.
TEST(ControlSurface, AMoveWithoutTheLeftButtonOrAGrabDoesNothing) {
    auto app = std::make_unique<VaApp>();
    SDL_MouseMotionEvent motion{};
    motion.y = 0;
    app->handleMouseMotion(motion);
    motion.state = SDL_BUTTON_LMASK;
    app->handleMouseMotion(motion);
    EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::FilterCutoff), 0.62f);
    ASSERT_TRUE(app->controls.grabKnobAt(733, 234));
    // Releasing the button must end the grab: the move that follows still reports the left button
    // down, yet the level keeps its 0.72.
    app->handleMouseUp(SDL_MouseButtonEvent{});
    app->handleMouseMotion(motion);
    EXPECT_FLOAT_EQ(app->synth.parameterValue(VaParameter::Osc1Level), 0.72f);
}

TEST(ControlSurface, RecordingWritesMotionWhileRunningAndLocksOtherwise) {
    auto app = std::make_unique<VaApp>();
    // Recording is on while the sequencer stands, so the first drag writes a lock on the selected
    // step, number 6 here.
    app->synth.setSequencerRecording(true);
    app->sequencer.screen.selectedStep = 6;
    drag(*app, app::kDelayKnobs[2], app::kDelayKnobs[2].y - 19);  // delay mix +0.1
    // The mix goes from 0.18 to 0.28, as 19 pixels are a tenth of this knob's travel.
    EXPECT_NEAR(app->synth.sequenceStep(6).locks[int(VaParameter::DelayMix)], 0.28f, 1e-6);
    app->handleMouseUp(SDL_MouseButtonEvent{});

    app->synth.setSequencerRunning(true);
    std::vector<float> buffer(2 * 8);
    // A short block is rendered so that the sequencer is really under way before the next drag;
    // its playing step is 0, not the selected 6.
    app->synth.render(buffer.data(), 8);
    drag(*app, app::kFilterKnobs[1], app::kFilterKnobs[1].y - 19);  // resonance
    EXPECT_TRUE(app->synth.hasMotion(VaParameter::FilterResonance));
    // A lock of -1 means none: a continuous knob moved while running records motion and must leave
    // the step's lock alone.
    EXPECT_EQ(app->synth.sequenceStep(0).locks[int(VaParameter::FilterResonance)], -1.0f);
    app->handleMouseUp(SDL_MouseButtonEvent{});

    // Selectors refuse motion: they become locks on the playing step even while running.
    drag(*app, app::kLfoKnobs[0][1], app::kLfoKnobs[0][1].y - 100);
    EXPECT_FALSE(app->synth.hasMotion(VaParameter::Lfo1Shape));
    // The lock is on step 0, the one playing, and holds the same value the parameter now has.
    EXPECT_EQ(app->synth.sequenceStep(0).locks[int(VaParameter::Lfo1Shape)],
              app->synth.parameterValue(VaParameter::Lfo1Shape));
}

// Section, row and index name the control and parameter names what it drives. The two must agree,
// because the test sets the parameter directly and then asks for the control's readout.
struct Readout {
    Section section;
    int row;
    int index;
    VaParameter parameter;
    float value;
    const char* label;
    const char* text;
};

TEST(ControlSurface, ReadoutFormats) {
    // Close pairs sit on either side of a change of unit: delay time 0.91600 reads 999 MS and
    // 0.91605 reads 1.0 S, so no text shows 1000 of the smaller unit. Two-sided amounts count from
    // the middle: 0.675 is 0.175 above 0.5, which reads +35%, and the middle itself has no sign.
    const Readout table[] = {
        {Section::Lfo, 0, 0, VaParameter::Lfo1Amount, 0.675f, "LFO 1 AMOUNT", "+35%"},
        {Section::Lfo, 1, 0, VaParameter::Lfo2Amount, 0.4f, "LFO 2 AMOUNT", "-20%"},
        {Section::Lfo, 0, 0, VaParameter::Lfo1Amount, 0.5f, "LFO 1 AMOUNT", "0%"},
        {Section::Lfo, 0, 1, VaParameter::Lfo1Shape, 1.0f, "LFO 1 SHAPE", "S+H"},
        {Section::Lfo, 1, 2, VaParameter::Lfo2Rate, 1.0f, "LFO 2 RATE", "30.0 HZ"},
        {Section::Lfo, 0, 2, VaParameter::Lfo1Rate, 0.0f, "LFO 1 RATE", "0.0 HZ"},
        {Section::Lfo, 0, 3, VaParameter::Lfo1Destination, 1.0f, "LFO 1 DEST", "DELAY"},
        {Section::Oscillator, 0, 0, VaParameter::Osc1Tune, 0.5f, "OSC 1 TUNE", "0 CENT"},
        {Section::Oscillator, 1, 0, VaParameter::Osc2Tune, 0.395f, "OSC 2 TUNE", "-50 CENT"},
        {Section::Oscillator, 1, 0, VaParameter::Osc2Tune, 0.29f, "OSC 2 TUNE", "-100 CENT"},
        {Section::Oscillator, 0, 0, VaParameter::Osc1Tune, 0.855f, "OSC 1 TUNE", "+7 ST"},
        {Section::Oscillator, 0, 1, VaParameter::Osc1Shape, 0.8f, "OSC 1 SHAPE", "SUPER"},
        {Section::Utility, 0, 0, VaParameter::NoiseType, 1.0f, "NOISE", "DIGITAL"},
        {Section::Utility, 0, 0, VaParameter::NoiseType, 0.0f, "NOISE", "WHITE"},
        {Section::Utility, 0, 1, VaParameter::PulseWidth, 0.0f, "PULSE", "5%"},
        {Section::Utility, 0, 3, VaParameter::CrossMod, 0.5f, "X-MOD", "50%"},
        {Section::Mixer, 0, 3, VaParameter::MasterLevel, 0.92f, "MIX MASTER", "92%"},
        {Section::Filter, 0, 0, VaParameter::FilterCutoff, 0.0f, "FILTER CUTOFF", "20 HZ"},
        {Section::Filter, 0, 0, VaParameter::FilterCutoff, 1.0f, "FILTER CUTOFF", "20 KHZ"},
        {Section::Filter, 0, 0, VaParameter::FilterCutoff, 0.48230f, "FILTER CUTOFF", "999 HZ"},
        {Section::Filter, 0, 0, VaParameter::FilterCutoff, 0.48244f, "FILTER CUTOFF", "1 KHZ"},
        {Section::Filter, 0, 2, VaParameter::FilterEnvAmount, 1.0f, "FILTER ENV AMT", "+100%"},
        {Section::AmpEnvelope, 0, 0, VaParameter::AmpAttack, 0.29283f, "AMP ATK", "15MS"},
        {Section::AmpEnvelope, 0, 1, VaParameter::AmpDecay, 0.93826f, "AMP DEC", "2.4S"},
        {Section::AmpEnvelope, 0, 1, VaParameter::AmpDecay, 0.82685f, "AMP DEC", "999MS"},
        {Section::AmpEnvelope, 0, 1, VaParameter::AmpDecay, 0.82694f, "AMP DEC", "1.0S"},
        {Section::FilterEnvelope, 0, 3, VaParameter::FilterRelease, 0.0f, "FILTER REL", "4MS"},
        {Section::FilterEnvelope, 0, 3, VaParameter::FilterRelease, 1.0f, "FILTER REL", "8.0S"},
        {Section::FilterEnvelope, 0, 2, VaParameter::FilterSustain, 0.18f, "FILTER SUS", "18%"},
        {Section::Delay, 0, 1, VaParameter::DelayTime, 0.0f, "DELAY TIME", "12 MS"},
        {Section::Delay, 0, 1, VaParameter::DelayTime, 1.0f, "DELAY TIME", "1.5 S"},
        {Section::Delay, 0, 1, VaParameter::DelayTime, 0.91600f, "DELAY TIME", "999 MS"},
        {Section::Delay, 0, 1, VaParameter::DelayTime, 0.91605f, "DELAY TIME", "1.0 S"},
        {Section::Delay, 0, 4, VaParameter::DelayStereo, 0.62f, "DELAY STEREO", "62%"},
    };
    for (const Readout& row : table) {
        auto app = std::make_unique<VaApp>();
        app->synth.setParameterValue(row.parameter, row.value);
        // The readout describes the control named by these three fields, so setting them stands in
        // for a grab and keeps pixel positions out of the table.
        app->controls.dragSection = row.section;
        app->controls.dragRow = row.row;
        app->controls.dragIndex = row.index;
        EXPECT_EQ(app->controls.controlReadoutLabel(), row.label);
        EXPECT_EQ(app->controls.controlReadoutValue(), row.text) << row.label << " " << row.value;
    }
    auto app = std::make_unique<VaApp>();
    // A section number without a readout of its own falls back to the TEMPO label but has no value
    // text, unlike the real tempo knob, which shows its BPM.
    app->controls.dragSection = static_cast<Section>(9);
    EXPECT_EQ(app->controls.controlReadoutLabel(), "TEMPO");
    EXPECT_EQ(app->controls.controlReadoutValue(), "");
}

}  // namespace
