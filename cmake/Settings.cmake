# What a distributor may set with -DNAME=value. A library hands a setting to the one source file
# that reads it with orvel_use_settings().
