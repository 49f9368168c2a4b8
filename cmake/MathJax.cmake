# orvel_embed_mathjax(target) gives `target` the resource ":/mathjax/tex-svg.js": the typesetter's
# components that turn TeX into SVG without a browser, joined into one script in the order in which
# they register with each other. Nothing else of the package is built in.
function(orvel_embed_mathjax target)
    set(root "${ORVEL_NODE_MODULES}/mathjax/es5")
    set(components startup core input/tex-full output/svg output/svg/fonts/tex adaptors/liteDOM)
    set(script "")
    foreach(component IN LISTS components)
        set(path "${root}/${component}.js")
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "No typesetter component at ${path}. Has `npm ci` not run?")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
        file(READ "${path}" source)
        string(APPEND script "${source}\n;\n")
    endforeach()

    # An unchanged file keeps its date, so that nothing is embedded again.
    set(output "${CMAKE_CURRENT_BINARY_DIR}/generated/mathjax/tex-svg.js")
    if(EXISTS "${output}")
        file(READ "${output}" previous)
    endif()
    if(NOT "${previous}" STREQUAL "${script}")
        file(WRITE "${output}" "${script}")
    endif()
    qt_add_resources(${target} mathjax PREFIX /mathjax BASE "${CMAKE_CURRENT_BINARY_DIR}/generated/mathjax"
                     FILES "${output}")
endfunction()
