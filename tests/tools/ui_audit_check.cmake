# Runs `game --ui-audit` on a fresh save and checks that the bot reached the screens a new player
# meets in the first day, and that none of them has a control too small or a label too faint.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(size_flags)
if(SIZE)
  set(size_flags --size ${SIZE})
endif()
execute_process(COMMAND ${GAME} --ui-audit ${WORK}/report.md --seed 1 --save-dir ${WORK}/save ${size_flags}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT EXISTS ${WORK}/report.md)
  message(FATAL_ERROR "no report (exit ${rc})\n${out}\n${err}")
endif()
file(READ ${WORK}/report.md report)
foreach(screen PrivacyPolicyPopup UserPanel WelcomePanel OrderBoard GameplayPanel LevelWinPanel CarClaimPanel
               MenuPanel SettingsPanel ShopPanel DailyRewardPanel LevelPausePanel LevelFailPanel DaySummaryPanel
               FullscreenAd)
  if(NOT report MATCHES "\n## [^\n]*${screen}")
    message(FATAL_ERROR "the audit never reached ${screen}\n${out}")
  endif()
endforeach()
# One popup at a time: the daily reward never opens by itself over a new vehicle's first-drive banner.
if(report MATCHES "\n## [^\n]*(DailyRewardPanel[^\n]*NewCarDriveNotification|NewCarDriveNotification[^\n]*DailyRewardPanel)")
  message(FATAL_ERROR "the daily reward and the first-drive banner were up at once\n${out}")
endif()
string(REGEX MATCHALL "\n- MISS [^\n]*" misses "${report}")
if(NOT rc EQUAL 0 OR misses)
  message(FATAL_ERROR "the UI audit failed (exit ${rc}):${misses}\n${out}\n${err}")
endif()
message(STATUS "${out}")
