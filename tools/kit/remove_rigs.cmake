# The rigs are copied with the sprites but read only by the gun kit at build time.
file(GLOB rigs ${DIR}/*/rig.json)
if(rigs)
  file(REMOVE ${rigs})
endif()
