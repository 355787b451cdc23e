# Link-time optimisation lets the render loop inline across the engine's files. The engine and the
# plugins' cores are compiled once into objects that carry both the optimiser's intermediate code
# and plain machine code. What is shipped (the program and the three plugins) and the engine's cost
# benchmarks link with link-time optimisation; every other program (the tests, the tools) links the
# plain code, so that the whole engine is not optimised again at each of their links. The plain
# code is the same source at the same optimisation, without the inlining across files.
# Not in the sanitizer and fuzz builds.
include(CheckIPOSupported)
set(KELO_LTO OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KELO_SANITIZE AND NOT KELO_TSAN AND NOT KELO_FUZZ)
    check_ipo_supported(RESULT KELO_LTO LANGUAGES CXX)
endif()

option(KELO_LTO_LINKS "Link the program and the plugins with link-time optimisation (OFF: quicker \
links of the same objects, without the inlining across files)" ON)

if(KELO_LTO)
    # GCC's linker plugin would otherwise optimise the carried intermediate code at every link.
    add_link_options("$<IF:$<AND:$<BOOL:${KELO_LTO_LINKS}>,$<BOOL:$<TARGET_PROPERTY:KELO_LINK_TIME_OPTIMISED>>>,-flto=auto,-fno-lto>")
endif()

# A library whose objects serve both kinds of link.
function(kelo_lto_objects)
    if(KELO_LTO)
        foreach(target IN LISTS ARGN)
            target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
        endforeach()
    endif()
endfunction()

# A shipped binary or a cost benchmark: linked with link-time optimisation (its own few files are
# compiled as usual).
function(kelo_lto_link)
    set_property(TARGET ${ARGN} PROPERTY KELO_LINK_TIME_OPTIMISED TRUE)
endfunction()
