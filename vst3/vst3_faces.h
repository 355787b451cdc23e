// The tables of functions behind the instance's interface pointers.
#pragma once

#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>

namespace vst3 {

extern const v3_component_cpp kComponentTable;
extern const v3_audio_processor_cpp kProcessorTable;
extern const v3_edit_controller_cpp kControllerTable;
extern const v3_process_context_requirements_cpp kRequirementsTable;

}  // namespace vst3
